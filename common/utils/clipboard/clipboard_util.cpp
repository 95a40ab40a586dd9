/*
 * Copies text and checks that it arrived, by writing it to a clipboard, reading it back and
 * comparing. The clipboard is looked up in the ServiceRegistry on each call, with a shared wrapper
 * around Qt's own as the fallback. Without a GUI application that wrapper drops writes and reads
 * as empty, so copying "abc" fails there.
 */
#include "common/utils/clipboard/clipboard_util.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

class ApplicationClipboard : public SystemClipboard {
public:
    void setText(const QString& text) override {
        if (QClipboard* clipboard = systemClipboard()) {
            clipboard->setText(text);
        }
    }
    QString text() const override {
        const QClipboard* clipboard = systemClipboard();
        return clipboard ? clipboard->text() : QString();
    }

private:
    // None before the application object exists or in a process without a GUI.
    static QClipboard* systemClipboard() {
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    }
};

}  // namespace

bool ClipboardUtil::setText(const std::optional<QString>& text) {
    const QString value = text.value_or(QString());
    // Held for the whole call, so the write and the read reach the same object even if the
    // registration changes in between.
    const std::shared_ptr<SystemClipboard> target = clipboard();
    target->setText(value);
    if (target->text() != value) {
        Log::w(QStringLiteral("ClipboardUtil: the clipboard did not keep the copied text"));
        return false;
    }
    return true;
}

std::shared_ptr<SystemClipboard> ClipboardUtil::clipboard() {
    if (auto registered = ServiceRegistry::instance().findShared<SystemClipboard>()) {
        return registered;
    }
    static const std::shared_ptr<SystemClipboard> application = std::make_shared<ApplicationClipboard>();
    return application;
}
