// SPDX-License-Identifier: GPL-3.0-or-later
// The real desktop: top-level Qt windows on X11.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>

#include "platform/desktop.h"

namespace platform {

class QtDesktop : public Desktop {
public:
    QtDesktop();
    ~QtDesktop() override;

    std::unique_ptr<PlatformWindow> CreateLayeredWindow(const QString& name, QSize size, WindowRole role,
                                                        WindowEvents* events) override;
    std::unique_ptr<PlatformWindow> CreateWidgetWindow(const QString& name, QWidget* content, WindowRole role,
                                                       WindowEvents* events) override;
    QRect WorkArea() const override;
    std::optional<std::string> OpenFileDialog(const QString& title, const QStringList& filters) override;
    std::optional<std::string> SaveFileDialog(const QString& title) override;
    QString ClipboardText() override;
    void SetClipboardText(const QString& text) override;
    void ShowMessage(const QString& text) override;
    void ShowErrorReport(const QString& text) override;
    void SetActivationHandler(std::function<void(bool active)> handler) override;
    void Quit() override;

    // The main window: parent of the satellites and of the dialogs.
    QWidget* MainWidget() const;
    void SetMainWidget(QWidget* widget);

private:
    QPointer<QWidget> main_; // none once it is gone (a failed start)
    std::function<void(bool)> on_activation_;
    QString last_folder_;
};

// SIGTERM and SIGINT end the program as Quit does, from the message loop
// (after a pause under way, at once during a search). Call once, after the
// application object.
void QuitOnTerminationSignals();

// Whether an X display can be opened; Qt aborts without one.
bool HasXDisplay();

} // namespace platform
