/*
 * Offers push operations as buttons and shows what they answer in a short text field. A click
 * starts a coroutine through startGuarded(), and an answer reaches show(), which cuts it to length
 * and stores it in _result and the field. Token and message events take the same way through
 * show(). Parameters go to their own label instead, without a length limit.
 */
#include "app/page/developer/umeng_push.h"

#include "app/page/developer/button_lookup.h"
#include "common/utils/permission/permission_util.h"
#include "common/utils/push/push_util.h"
#include "common/utils/runtime/guarded_task.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>

namespace {

constexpr int kFieldLineHeight = 22;
const QString kPushAlias = QStringLiteral("myAlias");
const QString kPushAliasType = QStringLiteral("SINA_WEIBO");
// addTags and removeTags both send this list, so they work on the same tags.
const QStringList kPushTags{QStringLiteral("myTag1"), QStringLiteral("myTag2"), QStringLiteral("myTag3")};

// The push service's answer as text; "null" when it gave none (a system without the service).
QString pushAnswerText(const QVariant& answer) {
    if (!answer.isValid() || answer.isNull()) {
        return QStringLiteral("null");
    }
    // A plain string also converts to a list, so without the type test "ok" would show as "[ok]".
    // A real list of a and b shows as "[a, b]".
    if (answer.canConvert<QStringList>() && answer.typeId() != QMetaType::QString) {
        return QStringLiteral("[") + answer.toStringList().join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    return answer.toString();
}

}  // namespace

UmengPush::UmengPush(QWidget* parent) : MinePageFrame(QStringLiteral("pushTestPage"), parent) {
    // Held from the page's start to its end.
    _token = eventBus().onMessage<XEvent::pushDeviceTokenReplay>(
        this, [this](const EventMessage<QString>& message) { show(message.data); });
    _message = eventBus().onMessage<XEvent::pushMessage>(
        this, [this](const EventMessage<QString>& message) { show(message.data); });
}

UmengPush::~UmengPush() {
    // Both handlers capture this page, so they are cancelled while the members that show() writes
    // still exist.
    _token.cancel();
    _message.cancel();
}

QString UmengPush::title() const {
    return QStringLiteral("PushSample");
}

QPushButton* UmengPush::button(const QString& text) const {
    // The text given to add() is the key here, so renaming a button changes what callers must ask
    // for.
    return buttonLabelled(_buttons, text);
}

void UmengPush::show(const QString& text) {
    _result = text.left(kResultMaxLength);
    // Events are subscribed to in the constructor and can come before buildBody() has made the
    // field. The text then waits in _result, which the field starts with.
    if (_field != nullptr) {
        _field->setPlainText(_result);
    }
}

void UmengPush::buildBody(QVBoxLayout* column) {
    // Starts afresh on each build, so button() does not search buttons of an earlier one.
    _buttons.clear();
    column->setContentsMargins(column->contentsMargins() + QMargins(16, 16, 16, 16));
    column->setSpacing(8);
    _field = new QPlainTextEdit(_result);
    _field->setObjectName(QStringLiteral("pushResult"));
    // Three lines of 22 plus 12 make a height of 78.
    _field->setFixedHeight(kFieldLineHeight * kResultLines + 12);
    connect(_field, &QPlainTextEdit::textChanged, this, [this] {
        // Typed text is held to the limit too. Setting the cut text emits textChanged again, but
        // that inner call finds 100 characters and cuts nothing, so the recursion ends there.
        if (_field->toPlainText().size() > kResultMaxLength) {
            _field->setPlainText(_field->toPlainText().left(kResultMaxLength));
        }
        _result = _field->toPlainText();
    });
    column->addWidget(_field);

    QPointer<UmengPush> self(this);
    using Action = std::function<QCoro::Task<void>()>;
    const auto add = [&](const QString& text, Action action) {
        auto* button = new QPushButton(text);
        // The slot copies text and action because the arguments of add() are gone by the time of a
        // click.
        connect(button, &QPushButton::clicked, this,
                [text, action] { startGuarded(action(), QStringLiteral("UmengPush ") + text); });
        _buttons.append(button);
        column->addWidget(button);
    };
    const auto answer = [self](QString text) {
        if (self) {
            self->show(text);
        }
    };
    add(QStringLiteral("PermissionCheck"), [answer]() -> QCoro::Task<void> {
        answer(QStringLiteral("permitted: %1").arg(co_await PushUtil::isPushPermitted() ? "true" : "false"));
    });
    add(QStringLiteral("openAppSettings"), []() -> QCoro::Task<void> { co_await PermissionUtil::gotoSetting(); });
    add(QStringLiteral("params"), [self]() -> QCoro::Task<void> {
        const std::optional<QString> params = co_await PushUtil::getPushParams();
        if (self) {
            // No parameters are stored as empty text, so an earlier value does not linger. The
            // label is created further down, which works because this runs on a click.
            self->_params = params.value_or(QString());
            self->_paramsLabel->setText(self->_params);
        }
    });
    // This and the next three buttons only make their call and write nothing to the field.
    add(QStringLiteral("enable"), []() -> QCoro::Task<void> { co_await PushUtil::enablePush(true); });
    add(QStringLiteral("disable"), []() -> QCoro::Task<void> { co_await PushUtil::enablePush(false); });
    add(QStringLiteral("agree"), []() -> QCoro::Task<void> { co_await PushUtil::agree(); });
    add(QStringLiteral("register"), []() -> QCoro::Task<void> { co_await PushUtil::register_(); });
    add(QStringLiteral("getDeviceToken"), [answer]() -> QCoro::Task<void> {
        const std::optional<QString> token = co_await PushUtil::getDeviceToken(true);
        // The prefix counts towards the limit of 100, which leaves 94 characters for the token.
        // With no token, only "token:" shows.
        answer(QStringLiteral("token:") + token.value_or(QString()));
    });
    using AliasCall = PushBridge::AliasCall;
    for (const auto& [name, call] : {std::pair{"addAlias", AliasCall::add}, std::pair{"removeAlias", AliasCall::remove},
                                     std::pair{"setAlias", AliasCall::set}}) {
        // call = call copies the loop's value into the action, which runs after the loop has
        // ended.
        add(QString::fromLatin1(name), [answer, call = call]() -> QCoro::Task<void> {
            answer(pushAnswerText(co_await PushUtil::alias(call, kPushAlias, kPushAliasType)));
        });
    }
    using TagsCall = PushBridge::TagsCall;
    for (const auto& [name, call] : {std::pair{"addTags", TagsCall::add}, std::pair{"removeTags", TagsCall::remove},
                                     std::pair{"getAllTags", TagsCall::getAll}}) {
        add(QString::fromLatin1(name), [answer, call = call]() -> QCoro::Task<void> {
            // getAllTags asks without tags of its own; the other two send kPushTags.
            answer(pushAnswerText(
                co_await PushUtil::tags(call, call == TagsCall::getAll ? QStringList() : kPushTags)));
        });
    }
    _paramsLabel = new QLabel(_params);
    _paramsLabel->setObjectName(QStringLiteral("pushParams"));
    _paramsLabel->setWordWrap(true);
    _paramsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(_paramsLabel);
    column->addStretch(1);
}
