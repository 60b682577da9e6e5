// How the rules do and observe things on the Qt backend under the offscreen platform: input is
// sent to the widgets, time passes on real timers, colours are read from grabbed pixels and
// error boxes are read and closed from inside their own loop.
#pragma once

#include "tests/forms/MainWindowFixture.h"
#include "tests/rules/Observations.h"
#include "vcl/NativeEvents.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QtBackend : public MainWindowFixture {
public:
    // Real timers on a busy machine: a tick may come this late (or a little early). Within
    // the rules' 400 ms between two candidate times, so the right one is still told apart.
    static constexpr std::int64_t kTickSlack = 190;

protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        clock_.start();
        boxes_ = std::make_unique<ErrorBoxWatch>();
    }
    void TearDown() override {
        boxes_.reset();
        MainWindowFixture::TearDown();
    }

    bool Click(vcl::TControl& control) {
        QWidget* widget = WidgetOf(&control);
        // The mouse cannot reach what is not on the screen; a disabled widget, or one in a
        // window that takes no input, gets the click but drops it.
        QWindow* window = widget->window()->windowHandle();
        if (!widget->isVisible() || !window) {
            return false;
        }
        const bool takes = Enabled(control);
        // Through the window, as the window system delivers a click (QTest's click on a widget
        // would skip what the window does with it first).
        QTest::mouseClick(window, Qt::LeftButton, {},
                          widget->mapTo(widget->window(), widget->rect().center()));
        Settle();
        return takes;
    }
    bool Toggle(vcl::TCheckBox& box) { return Click(box); }
    bool Choose(vcl::TMenuItem& item) {
        QAction* action = ActionOf(item);
        // The menu bar of a window that takes no input cannot be opened to choose from.
        if (!Enabled(*Form1) || !action->isEnabled()) {
            return false;
        }
        action->trigger();
        Settle();
        return true;
    }
    void RequestClose(vcl::TCustomForm& form) {
        WindowOf(&form)->close();
        Settle();
    }
    bool BoxTicked() { return qobject_cast<QCheckBox*>(WidgetOf(Form1->CheckBox1))->isChecked(); }

    std::int64_t Now() { return clock_.elapsed(); }
    void Wait(std::int64_t ms) { QTest::qWait(static_cast<int>(ms)); }
    // Delivers the timer's tick as its native timer does, without waiting a period for it.
    void Tick(vcl::TTimer& timer) {
        ASSERT_TRUE(timer.Enabled) << "the timer does not run";
        vcl::NativeEvents::TimerTick(timer);
    }
    // Qt's timers belong to their peers and cannot be seen from here.
    std::optional<bool> Running(const vcl::TTimer&) { return std::nullopt; }

    bool Shown(const vcl::TControl& control) { return WidgetOf(&control)->isVisible(); }
    // A disabled form keeps its widgets enabled (they would grey) and blocks their input.
    bool Enabled(const vcl::TControl& control) {
        QWidget* widget = WidgetOf(&control);
        auto* window = dynamic_cast<vcl::qt::FormWindow*>(widget->window());
        return widget->isEnabled() && (!window || window->InputEnabled());
    }
    bool Active(const vcl::TCustomForm& form) {
        // Activation reaches the window through the event loop.
        QWidget* window = WindowOf(&form);
        for (int waited = 0; waited < 1000 && QApplication::activeWindow() != window;
             waited += 10) {
            QTest::qWait(10);
        }
        return QApplication::activeWindow() == window;
    }
    // Whether a form just shown took the input. The offscreen platform has no window manager
    // and activates a minimised window too, which a desktop leaves on its taskbar: not told.
    std::optional<bool> ActiveOnceShown(const vcl::TCustomForm& form) {
        if (WindowOf(&form)->isMinimized()) {
            return std::nullopt;
        }
        return Active(form);
    }
    bool HasFocus(const vcl::TControl& control) {
        return QApplication::focusWidget() == WidgetOf(&control);
    }
    vcl::TWindowState ShownState(const vcl::TCustomForm& form) {
        const Qt::WindowStates state = WindowOf(&form)->windowState();
        if (state & Qt::WindowMinimized) {
            return vcl::TWindowState::wsMinimized;
        }
        if (state & Qt::WindowMaximized) {
            return vcl::TWindowState::wsMaximized;
        }
        return vcl::TWindowState::wsNormal;
    }
    bool Marked(const vcl::TMenuItem& item) { return ActionOf(item)->isChecked(); }

    Paint Painted(Surface surface) {
        QWidget* client = WindowOf(Form1)->Client();
        if (surface.kind == Surface::Client) {
            // An empty spot between the buttons and the check box.
            return client->grab().toImage().pixel(150, 130);
        }
        QWidget* widget = WidgetOf(surface.control);
        if (qobject_cast<QCheckBox*>(widget)) {
            // The far right of the box's rectangle, past its caption.
            const QImage box = widget->grab().toImage();
            return box.pixel(box.width() - 2, box.height() / 2);
        }
        // A label draws no background: the colour most of its rectangle shows.
        return Background(client->grab(widget->geometry()).toImage());
    }
    // A colour's pixel: the RGB of a plain colour, the palette's for the button face.
    Paint Look(vcl::TColor colour) {
        if (colour == vcl::clBtnFace) {
            return QGuiApplication::palette().color(QPalette::Button).rgb();
        }
        return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    }

    std::vector<ErrorBoxShown> ErrorBoxes() {
        std::vector<ErrorBoxShown> boxes;
        for (std::size_t k = 0; k < boxes_->texts.size(); ++k) {
            boxes.push_back({boxes_->captions[k], boxes_->texts[k]});
        }
        return boxes;
    }

    // Runs the application with the actions queued into its loop, each one event, and a last
    // one that leaves the loop once they are done unless one of them ended the program first.
    // Events left queued by a run that ended early are dropped when they come.
    RunResult RunWith(std::vector<std::function<void()>> actions) {
        auto live = std::make_shared<bool>(true);
        auto later = std::make_shared<bool>(false);
        auto post = [&](std::function<void()> event) {
            QMetaObject::invokeMethod(
                qApp,
                [live, event = std::move(event)] {
                    if (*live) {
                        event();
                    }
                },
                Qt::QueuedConnection);
        };
        for (auto& action : actions) {
            post(std::move(action));
        }
        post([later] { *later = true; });
        post([] { QCoreApplication::exit(0); });
        // A broken exit path fails the rule instead of hanging it.
        bool guardFired = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            guardFired = true;
            QCoreApplication::exit(1);
        });
        guard.start(5000);
        vcl::Application->Run();
        *live = false;
        return {!guardFired, *later};
    }

private:
    // What an event changed reaches the widgets through the event loop (a window shown or
    // enabled): let it get there before the next input or observation.
    static void Settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // The action showing a menu item: the same place in the window's menu bar.
    QAction* ActionOf(const vcl::TMenuItem& item) {
        std::vector<int> path;
        for (const vcl::TMenuItem* at = &item; at->ParentItem(); at = at->ParentItem()) {
            const auto& siblings = at->ParentItem()->Items();
            path.insert(path.begin(),
                        int(std::find(siblings.begin(), siblings.end(), at) - siblings.begin()));
        }
        QAction* action = WindowOf(Form1)->menuBar()->actions()[path[0]];
        for (std::size_t k = 1; k < path.size(); ++k) {
            action = action->menu()->actions()[path[k]];
        }
        return action;
    }

    // The colour most of an image shows: the background behind whatever is drawn on it.
    static QRgb Background(const QImage& image) {
        QMap<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                ++counts[image.pixel(x, y)];
            }
        }
        QRgb best = 0;
        int most = -1;
        for (auto it = counts.begin(); it != counts.end(); ++it) {
            if (it.value() > most) {
                best = it.key(), most = it.value();
            }
        }
        return best;
    }

    QElapsedTimer clock_;
    std::unique_ptr<ErrorBoxWatch> boxes_;
};
