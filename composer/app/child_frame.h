#pragma once
// CQorChildWnd: the child frame of a score window, holding one view of one song part. Its own
// work is to bring the palettes back (CMainFrame::ShowPalettes) when it is sized to any state
// but minimised, and when it becomes active in place of the mixer window. Closing it closes its
// song part, after the song part's close guards and the question about unsaved changes.
// The window owns its song part; the view goes first when the window is destroyed.
//
// UI thread only.

#include <QMdiSubWindow>

#include <functional>
#include <memory>

namespace qor {

class CQorDoc;
class FrameServices;
class ScoreViewBase;

class CQorChildWnd : public QMdiSubWindow {
public:
    // Asked before the window closes: true lets it close.
    using CloseQuery = std::function<bool(CQorChildWnd&)>;
    // Told once when the window has agreed to close (it is deleted soon after).
    using Closed = std::function<void(CQorChildWnd&)>;

    CQorChildWnd(std::unique_ptr<CQorDoc> document, FrameServices& frame, CloseQuery query, Closed closed,
                 QWidget* parent = nullptr);
    ~CQorChildWnd() override;

    CQorDoc& GetDocument() const { return *document_; }
    bool IsClosing() const { return closing_; }
    ScoreViewBase* View() const;
    void SetView(ScoreViewBase* view);

    // The main frame calls this when this window has become the active child; `previousWasMixer`
    // tells whether the window that lost activation is the mixer window.
    void OnMdiActivate(bool previousWasMixer);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<CQorDoc> document_;
    FrameServices& frame_;
    CloseQuery query_;
    Closed closed_;
    bool closing_ = false;
};

}  // namespace qor
