#pragma once
// The view of a score window, as the application's document/view glue and the main frame see
// it. The score editor derives the real view from it; until then the glue shows a plain view.
// Header only, so that the editor can derive from it without a link to the windows library.
//
// UI thread only.

#include <QWidget>

#include <functional>
#include <utility>

namespace platform::ui { class CommandTarget; }

namespace qor {

class CQorDoc;
class FrameServices;

class ScoreViewBase : public QWidget {
public:
    ScoreViewBase(CQorDoc& document, FrameServices& frame, QWidget* parent = nullptr)
        : QWidget(parent), document_(document), frame_(frame) {}

    CQorDoc& GetDocument() const { return document_; }
    FrameServices& Frame() const { return frame_; }

    // Called once when the window is put up, and whenever the document changes (hint 0: the
    // whole view, other hints: the view's own meaning).
    virtual void OnInitialUpdate() { update(); }
    virtual void OnUpdate(int hint) {
        (void)hint;
        update();
    }
    // Tells the frame's panes and the palettes where the caret stands.
    virtual void UpdateCaretInfo() {}
    // The selection: first and last line, both included.
    virtual bool HasSelection() const { return false; }
    virtual std::pair<int, int> GetSelectedLines() const { return {0, -1}; }
    // The view's command handlers, first on the command route; null when it has none.
    virtual platform::ui::CommandTarget* Commands() { return nullptr; }

private:
    CQorDoc& document_;
    FrameServices& frame_;
};

// Makes the view of a newly opened or created song part.
using ScoreViewFactory = std::function<ScoreViewBase*(CQorDoc&, FrameServices&, QWidget* parent)>;

// The plain view used until the score editor provides its own: a window-coloured page.
ScoreViewBase* MakePlainScoreView(CQorDoc& document, FrameServices& frame, QWidget* parent);

}  // namespace qor
