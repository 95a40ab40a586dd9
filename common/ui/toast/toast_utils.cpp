/*
 * Logs messages and, except in debug() and check(), hands them to the registered ToastPresenter,
 * which is looked up anew for each toast. Logging comes first, so a message is recorded even
 * without a presenter.
 */
#include "common/ui/toast/toast_utils.h"

#include "common/utils/locale/error_translator/error_translator.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

namespace {
void present(const QString& text, ToastKind kind, int milliseconds) {
    // The shared pointer keeps the presenter alive until show() returns.
    if (const auto p = ToastUtils::presenter()) {
        p->show(text, kind, milliseconds);
    }
}
}  // namespace

void ToastUtils::toast(const QString& text, int milliseconds) {
    Log::d(QStringLiteral("toast: ") + text);
    present(text, ToastKind::plain, milliseconds);
}

void ToastUtils::waring(const QString& text) {
    Log::w(QStringLiteral("toast: ") + text);
    present(text, ToastKind::warning, 3000);
}

void ToastUtils::success(const QString& text) {
    Log::d(QStringLiteral("toast: ") + text);
    present(text, ToastKind::success, 2000);
}

void ToastUtils::debug(const QString& text) {
    Log::d(text);
}

void ToastUtils::check(bool condition, const QString& text) {
    if (!condition) {
        Log::d(text);
    }
}

void ToastUtils::error(const QString& text) {
    // Logs the text as it came, before translation, so the log has it even when the translation is
    // empty and no toast appears.
    Log::e(text);
    const QString shown = tryMatchErrorTranslator(text);
    if (!shown.isEmpty()) {
        present(shown, ToastKind::error, 10000);
    }
}

std::shared_ptr<ToastPresenter> ToastUtils::presenter() {
    return ServiceRegistry::instance().findShared<ToastPresenter>();
}
