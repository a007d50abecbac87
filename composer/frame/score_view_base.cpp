#include "composer/frame/score_view_base.h"

#include <QPalette>

namespace qor {

namespace {

// A page in the window colour, until the score editor's view takes its place.
class PlainScoreView final : public ScoreViewBase {
public:
    PlainScoreView(CQorDoc& document, FrameServices& frame, QWidget* parent) : ScoreViewBase(document, frame, parent) {
        setObjectName(QStringLiteral("CQorView"));
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(120, 80);
    }
};

}  // namespace

ScoreViewBase* MakePlainScoreView(CQorDoc& document, FrameServices& frame, QWidget* parent) {
    return new PlainScoreView(document, frame, parent);
}

}  // namespace qor
