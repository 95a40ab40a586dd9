#include "app/page/user/profile_editor_page.h"

#include "app/core/controller/user_controller.h"
#include "app/generated/l10n.h"
#include "app/page/mine/mine_tile.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/text_editor/text_editor_presenter.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

const QString kEditorCoverAsset = QStringLiteral("assets/images/mine_bg.png");

UserController* editorUser() {
    return ServiceRegistry::instance().find<UserController>();
}

// The cover at 25:14 across the width, the change button at its bottom right.
class EditorCover : public QWidget {
public:
    EditorCover(QWidget* picture, QWidget* button) : _picture(picture), _button(button) {
        picture->setParent(this);
        button->setParent(this);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 14 / 25; }
    QSize sizeHint() const override { return {375, heightForWidth(375)}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        _picture->setGeometry(rect());
        const QSize size = _button->sizeHint();
        _button->setGeometry(width() - size.width() - 12, height() - size.height() - 12, size.width(), size.height());
    }

private:
    QWidget* _picture;
    QWidget* _button;
};

}  // namespace

ProfileEditorPage::ProfileEditorPage(QWidget* parent) : MinePageFrame(QStringLiteral("profileEditorPage"), parent) {
    if (UserController* user = editorUser()) {
        UserProfile& profile = user->profile();
        for (RxBase* value : std::initializer_list<RxBase*>{&profile.nickName, &profile.icon, &profile.coverImgUrl,
                                                             &profile.summary}) {
            connect(value, &RxBase::changed, this, [this] { scheduleRebuild(); });
        }
    }
    startGuarded(load(), QStringLiteral("profile editor load"));
}

QString ProfileEditorPage::title() const {
    return S::current()->profileEditorTitle();
}

QCoro::Task<void> ProfileEditorPage::load() {
    UserController* user = editorUser();
    if (user == nullptr) {
        co_return;
    }
    co_await _life.guard(ErrorReport::reported(user->getUserProfileAsync(true)));
}

void ProfileEditorPage::buildBody(QVBoxLayout* column) {
    UserController* user = editorUser();
    const UserProfile* profile = user != nullptr ? &user->profile() : nullptr;
    const QString coverUrl = profile != nullptr ? profile->coverImgUrl.value() : QString();
    _coverUrl = coverUrl.isEmpty() ? kEditorCoverAsset : coverUrl;

    UrlImageOptions coverOptions;
    coverOptions.url = _coverUrl;
    coverOptions.defaultUrl = kEditorCoverAsset;
    coverOptions.darkenMode = false;
    auto* picture = new UrlImage(coverOptions);
    auto* buttonText = new QLabel(S::current()->userCoverChange());
    buttonText->setContentsMargins(12, 0, 12, 0);
    buttonText->setFixedHeight(28);
    buttonText->setStyleSheet(QStringLiteral("background: rgba(0,0,0,128); color: white; border-radius: 14px;"));
    _coverButton = new TapArea(buttonText, {.onTap = [] {
                                                if (UserController* owner = editorUser()) {
                                                    startGuarded(ErrorReport::reported(owner->changeUserCover()), QStringLiteral("cover"));
                                                }
                                            },
                                            .radius = 14});
    _coverButton->setObjectName(QStringLiteral("profileCoverButton"));
    _cover = new EditorCover(picture, _coverButton);
    _cover->setObjectName(QStringLiteral("profileCover"));
    _cover->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    column->addWidget(_cover);
    column->addSpacing(12);

    QWidget* avatar = mineAvatar(profile != nullptr ? profile->icon.value() : QString(), 36, 4);
    _avatarRow = new MineTile({.title = S::current()->profileEditorAvatar(),
                               .trailing = avatar,
                               .onTap = [] {
                                   if (UserController* owner = editorUser()) {
                                       startGuarded(ErrorReport::reported(owner->changeUserIcon()), QStringLiteral("avatar"));
                                   }
                               }});
    _nicknameRow = new MineTile({.title = S::current()->profileEditorNickname(),
                                 .description = profile != nullptr ? profile->nickName.value() : QString(),
                                 .onTap = [this] { startGuarded(editNickname(), QStringLiteral("nickname")); }});
    auto* summary = new QLabel(profile != nullptr ? profile->summary.value() : QString());
    summary->setObjectName(QStringLiteral("profileSynopsis"));
    summary->setWordWrap(true);
    summary->setTextFormat(Qt::PlainText);
    summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    summary->setMaximumWidth(220);
    WidgetStyle::setTextStyle(summary, TextStyleName::f_14_black60);
    _synopsisRow = new MineTile({.title = S::current()->profileEditorSynopsis(),
                                 .trailing = summary,
                                 .line = false,
                                 .onTap = [this] { startGuarded(editSynopsis(), QStringLiteral("synopsis")); }});
    _synopsisRow->setMinimumHeight(MineTile::kHeight);
    _synopsisRow->setMaximumHeight(QWIDGETSIZE_MAX);
    auto* rows = mineTileGroup({_avatarRow, _nicknameRow, _synopsisRow});
    auto* framed = new QWidget;
    auto* frame = new QVBoxLayout(framed);
    frame->setContentsMargins(12, 0, 12, 0);
    frame->addWidget(rows);
    column->addWidget(framed);
    column->addStretch(1);
}

QCoro::Task<void> ProfileEditorPage::editNickname() {
    UserController* user = editorUser();
    if (user == nullptr) {
        co_return;
    }
    SingleTextEditorOptions options;
    options.title = S::current()->profileEditorNicknameTitle();
    options.oldValue = user->profile().nickName.value();
    options.hint = S::current()->profileEditorNicknameHint();
    options.minLength = 1;
    options.maxLength = 18;
    options.onSave = [](QString text) -> QCoro::Task<bool> {
        UserController* owner = editorUser();
        co_return owner != nullptr && co_await ErrorReport::reported(owner->changeNickName(std::move(text)));
    };
    co_await _life.guard(SingleTextEditorUtil::showSingleTextEditorPage(std::move(options)));
}

QCoro::Task<void> ProfileEditorPage::editSynopsis() {
    UserController* user = editorUser();
    if (user == nullptr) {
        co_return;
    }
    SingleTextEditorOptions options;
    options.title = S::current()->profileEditorSynopsisTitle();
    options.oldValue = user->profile().summary.value();
    options.hint = S::current()->profileEditorSynopsisHint();
    options.maxLines = 4;
    options.maxLength = 100;
    options.onSave = [](QString text) -> QCoro::Task<bool> {
        UserController* owner = editorUser();
        co_return owner != nullptr && co_await ErrorReport::reported(owner->changeSummary(std::move(text)));
    };
    co_await _life.guard(SingleTextEditorUtil::showSingleTextEditorPage(std::move(options)));
}
