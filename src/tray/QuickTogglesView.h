#pragma once

#include "platform/Run.h"
#include "tray/QuickToggles.h"

#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class PlainImageButton;

class QuickTogglesViewDelegate {
public:
    virtual ~QuickTogglesViewDelegate() = default;
    // Hides the panel.
    virtual void closePanel() {}
};

// The panel's eight quick toggles. The panel opens at once: each toggle's reading runs on a
// worker and shows when it comes; until then, and while a click is being carried out, the
// toggle cannot be clicked. A button's image ("Active" or "Disabled") is its shown state.
class QuickTogglesView : public QWidget {
    Q_OBJECT
public:
    static constexpr int viewWidth = 272;
    static constexpr int viewHeight = 143;

    QuickTogglesView(const TrayDeps &deps, QuickTogglesViewDelegate *delegate, QWidget *parent = nullptr);

    // but_1 ... but_8 and icon_1 ... icon_8, by toggle.
    PlainImageButton *button(QuickToggles::Toggle toggle) const { return buttons_[toggle]; }
    QString buttonImage(QuickToggles::Toggle toggle) const;
    QString iconImage(QuickToggles::Toggle toggle) const;

private:
    void buildToggles();
    void buildView();
    // Runs `work` on the toggles as the toggle's run and hands its result to `then` on the main
    // thread, unless this panel is gone or the run was stopped by then.
    template <typename Work, typename Then> void onWorker(QuickToggles::Toggle toggle, Work work, Then then);
    void readOnWorker(QuickToggles::Toggle toggle);
    void clicked(QuickToggles::Toggle toggle);
    void changed(QuickToggles::Toggle toggle, const QuickToggles::Outcome &outcome);
    void show(QuickToggles::Toggle toggle, const QuickToggles::State &state);
    // Only the look; whether it can be clicked is set apart.
    void setLook(QuickToggles::Toggle toggle, bool on);
    void showDarkModePrompt();

    QuickTogglesViewDelegate *delegate_;
    std::shared_ptr<QuickToggles> toggles_;
    // The appearance prompt's.
    std::shared_ptr<platform::Workspace> workspace_;
    std::shared_ptr<platform::SystemVersion> systemVersion_;
    std::array<PlainImageButton *, QuickToggles::count> buttons_{};
    std::array<QLabel *, QuickToggles::count> icons_{};
    std::array<bool, QuickToggles::count> usable_{};
    std::array<platform::RunSlot, QuickToggles::count> runs_;
};
