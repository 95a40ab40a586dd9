#pragma once

#include "common/ui/router/page_route.h"
#include "tests/support/scripted_dialogs.h"

#include <QWidget>

#include <functional>
#include <memory>

// ScriptedDialogs that build the real content of centred dialogs and bottom sheets and hand it to
// the test's `hand`, which acts on it as the user would; the dialog then answers what the content
// closed it with (null when the hand left it open). The confirmation of a custom dialog is answered
// by `confirmCustom`: true runs its confirm button.
class ActingDialogs : public ScriptedDialogs {
public:
    std::function<void(QWidget* content)> hand;
    bool confirmCustom = false;
    QStringList customTexts;
    QStringList contentNames;

    QCoro::Task<QVariant> showCenterDialog(DialogContentBuilder builder, CenterDialogOptions options) override {
        co_return co_await _act(std::move(builder), options.name, true);
    }
    QCoro::Task<QVariant> showBottomDialog(DialogContentBuilder builder, BottomDialogOptions options) override {
        co_return co_await _act(std::move(builder), options.name, false);
    }
    QCoro::Task<QVariant> showCustomDialog(CustomDialogOptions options) override {
        customTexts << options.mainText;
        PageRoute question(RouteKind::dialog, QStringLiteral("custom"), {}, PageRoute::Builder(), false);
        const DialogCloser closer(std::make_shared<QPointer<PageRoute>>(&question));
        if (confirmCustom && options.onConfirm) {
            options.onConfirm(closer);
        } else {
            closer.close();
        }
        co_return question.result().value();
    }

private:
    QCoro::Task<QVariant> _act(DialogContentBuilder builder, QString name, bool centred) {
        contentNames << name;
        auto route = std::make_shared<PageRoute>(RouteKind::dialog, name, QVariant(), PageRoute::Builder(), false);
        DialogContext context;
        context.centred = centred;
        context.height = 600;
        context.closer = DialogCloser(std::make_shared<QPointer<PageRoute>>(route.get()));
        std::unique_ptr<QWidget> content(builder(context));
        content->resize(content->sizeHint());
        content->show();
        if (hand) {
            hand(content.get());
        }
        if (!route->result().isCompleted()) {
            route->result().complete(QVariant());
        }
        co_return route->result().value();
    }
};
