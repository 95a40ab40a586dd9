/*
 * Shows the signed-in user's profile as a refreshable page of one block and sends each edit to the
 * server through the user controller. onInitPageController gives the block its local and remote
 * sources, and pageBuilder turns the block's item into widgets with _buildFields. The cover button
 * and the rows start coroutines that ask for a picture or a text and pass it to the controller.
 * Those coroutines leave the widgets alone: the constructor listens to the profile's observable
 * fields, and a change there asks for a rebuild.
 */
#include "app/page/user/profile_editor_page.h"

#include "app/core/controller/user_controller.h"
#include "app/core/init/my_app.h"
#include "app/generated/l10n.h"
#include "app/page/mine/mine_tile.h"
#include "app/page/widgets/user_icon_view.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/picker_file/file_dialog_util.h"
#include "common/ui/refresh_page/block_view.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/text_editor/text_editor_presenter.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

using ProfileItem = std::shared_ptr<UserProfile>;

// Serves twice in _buildFields: as the picture when the profile has no cover, and as the default
// handed to the image view.
const QString kEditorCoverAsset = QStringLiteral("assets/images/mine_bg.png");

// The cover at 25:14 across the width, the change button at its bottom right.
class EditorCover : public QWidget {
public:
    // Taking both as children makes the cover their owner. The order matters: a child added later
    // is stacked above its siblings, so the button lies over the picture.
    EditorCover(QWidget* picture, QWidget* button) : _picture(picture), _button(button) {
        picture->setParent(this);
        button->setParent(this);
    }
    // With this true, a box layout asks heightForWidth for the height, so the cover keeps its
    // ratio as the page's width changes.
    bool hasHeightForWidth() const override { return true; }
    // Multiplying first keeps the integer division exact enough: 375 * 14 / 25 gives 210, while 14
    // / 25 on its own would be 0.
    int heightForWidth(int width) const override { return width * 14 / 25; }
    QSize sizeHint() const override { return {375, heightForWidth(375)}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        _picture->setGeometry(rect());
        const QSize size = _button->sizeHint();
        // Keeps 12 pixels to the right and bottom edges: in a 375 by 210 cover, a button of 100 by
        // 28 lands at x 263, y 170.
        _button->setGeometry(width() - size.width() - 12, height() - size.height() - 12, size.width(), size.height());
    }

private:
    QWidget* _picture;
    QWidget* _button;
};

// The user picks a picture for the profile's cover or icon; the controller uploads it.
QCoro::Task<void> editorChangePicture(UserController* user, bool cover) {
    if (user == nullptr) {
        co_return;
    }
    QString title = cover ? S::current()->chooseCoverImage() : S::current()->chooseIconImage();
    const std::optional<SelectedFile> picked = co_await FileDialogUtil::singleImagePickerDialog(std::move(title));
    UserController* owner = user;
    // When no file was picked, the task ends without a request or a message.
    if (!picked || owner == nullptr) {
        co_return;
    }
    // Both branches give the same task type, which is moved on because a QCoro task cannot be
    // copied. Nothing here updates the view; it follows the icon and coverImgUrl signals connected
    // in the constructor.
    auto change = cover ? owner->changeUserCover(*picked) : owner->changeUserIcon(*picked);
    co_await ErrorReport::shown(LoadingIndicator::during(std::move(change)));
}

}  // namespace

ProfileEditorPage::ProfileEditorPage(UserController* user, QWidget* parent)
    : RefreshablePageState(QStringLiteral("_ProfileEditorState"), parent), _user(user) {
    setObjectName(QStringLiteral("profileEditorPage"));
    pageMode = RefreshPageMode::scaffoldPage;
    initMode = RefreshInitMode::pullDownRemote;
    loadingSyncMode = PageLoadingSyncMode::async;
    enablePullDownRefresh = true;
    // The block holds a single profile, so there is no next page to load.
    enablePullUpLoadMore = false;
    if (user != nullptr) {
        // These are the four fields that _buildFields shows. A field added there needs an entry in
        // this list too, or its changes stay unseen until something else rebuilds the page.
        UserProfile& profile = user->profile();
        // After the change's own handler: a tapped row is not rebuilt under its tap.
        for (RxBase* value : std::initializer_list<RxBase*>{&profile.nickName, &profile.icon, &profile.coverImgUrl,
                                                             &profile.summary}) {
            // Passing this as the context object ends the connection when the page is destroyed.
            connect(value, &RxBase::changed, this, [this] { setStateAsync(); });
        }
    }
    // The bar's title and the rows' texts follow the language.
    MyApp::onRebuild(this, [this] { rebuildPage(); });
}

QString ProfileEditorPage::getAppBarTitle() const {
    return S::current()->profileEditorTitle();
}

// The block gets two sources: the first callback answers at once from the profile the controller
// holds, the second fetches from the server. Without a user the first gives an empty list and the
// second nullopt.
void ProfileEditorPage::onInitPageController(PageLoadingController& page) {
    page.create<ProfileItem>(
        ProfileEditorBlocks::fields,
        [user = _user](BlockLoadingController<ProfileItem>&) {
            return user != nullptr ? QList<ProfileItem>{user->profileShared()} : QList<ProfileItem>();
        },
        [this](BlockLoadingController<ProfileItem>&, RefreshActor, bool) -> QCoro::Task<std::optional<QList<ProfileItem>>> {
            // The inner lambda takes the controller as a parameter and captures nothing.
            // Parameters are copied into the coroutine's frame, while captures live in the lambda
            // object, here a temporary that is gone once this statement ends; a capture read after
            // the first suspension would dangle.
            return life().guard([](UserController* user) -> QCoro::Task<std::optional<QList<ProfileItem>>> {
                if (user == nullptr) {
                    co_return std::nullopt;
                }
                const auto fetched = co_await ErrorReport::reported(user->getUserProfileAsync(true));
                // A refused or lost fetch was told once above; the editor goes on with the profile
                // it holds, every row still usable.
                co_return QList<ProfileItem>{fetched ? *fetched : user->profileShared()};
            }(_user));
        });
}

QWidget* ProfileEditorPage::pageBuilder(PageLoadingController& page) {
    auto* view = new BlockView(
        page.find<ProfileItem>(ProfileEditorBlocks::fields),
        BlockView::ItemsBody<ProfileItem>(
            [this](BlockLoadingController<ProfileItem>&, const QList<ProfileItem>& items) -> QWidget* {
                // The empty test must come first, since first() needs a non-empty list, and the
                // null test guards the dereference that follows.
                return items.isEmpty() || items.first() == nullptr ? nullptr : _buildFields(*items.first());
            }));
    view->setObjectName(QStringLiteral("profileEditorBlock"));
    return view;
}

// Each call makes a whole new set of widgets and points the members at it. The members are
// QPointers, so they read null once an old set is deleted.
QWidget* ProfileEditorPage::_buildFields(const UserProfile& profile) {
    auto* fields = new QWidget;
    fields->setObjectName(QStringLiteral("profileEditorFields"));
    auto* column = new QVBoxLayout(fields);
    // Worked out once per build, from the page's width at that moment.
    const int side = TabletLayout::sideMargin(width(), TabletLayout::isTabletUIMode(this));
    column->setContentsMargins(side, 0, side, 24);
    column->setSpacing(0);

    const QString coverUrl = profile.coverImgUrl.value();
    _coverUrl = coverUrl.isEmpty() ? kEditorCoverAsset : coverUrl;
    UrlImageOptions coverOptions;
    coverOptions.url = _coverUrl;
    coverOptions.defaultUrl = kEditorCoverAsset;
    coverOptions.darkenMode = false;
    auto* picture = new UrlImage(coverOptions);
    auto* buttonText = new QLabel(S::current()->userCoverChange());
    buttonText->setContentsMargins(12, 0, 12, 0);
    buttonText->setFixedHeight(28);
    // The radius of 14 is half the fixed height of 28, which rounds the ends into half circles.
    // Black at alpha 128 of 255 lets about half of the picture through behind the white text.
    WidgetStyle::setLook(buttonText, {.text = QColor(Qt::white), .background = QColor(0, 0, 0, 128), .radius = 14});
    // The tap captures the controller and not the page, so a picture change under way does not
    // rely on this button, which a rebuild replaces.
    _coverButton = new TapArea(buttonText, {.onTap = [user = _user] {
                                                startGuarded(editorChangePicture(user, true), QStringLiteral("cover"));
                                            },
                                            .radius = 14});
    _coverButton->setObjectName(QStringLiteral("profileCoverButton"));
    _cover = new EditorCover(picture, _coverButton);
    _cover->setObjectName(QStringLiteral("profileCover"));
    _cover->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    column->addWidget(_cover);
    column->addSpacing(12);

    UserController* user = _user;
    // The avatar comes from the controller's current profile; the block's item is used only when
    // there is no user.
    QWidget* avatar = new UserIconView(user != nullptr ? user->profile().icon.value() : profile.icon.value());
    _avatarRow = new MineTile({.title = S::current()->profileEditorAvatar(),
                               .trailing = avatar,
                               .onTap = [user] {
                                   startGuarded(editorChangePicture(user, false), QStringLiteral("avatar"));
                               }});
    _nicknameRow = new MineTile({.title = S::current()->profileEditorNickname(),
                                 .description = profile.nickName.value(),
                                 .onTap = [this] { startGuarded(editNickname(), QStringLiteral("nickname")); }});
    auto* summary = new QLabel(profile.summary.value());
    summary->setObjectName(QStringLiteral("profileSynopsis"));
    summary->setWordWrap(true);
    // The synopsis is the user's own text, so it is shown as typed and never read as rich text.
    summary->setTextFormat(Qt::PlainText);
    summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    summary->setMaximumWidth(220);
    WidgetStyle::setTextStyle(summary, TextStyleName::f_14_black60);
    _synopsisRow = new MineTile({.title = S::current()->profileEditorSynopsis(),
                                 .trailing = summary,
                                 .line = false,
                                 .onTap = [this] { startGuarded(editSynopsis(), QStringLiteral("synopsis")); }});
    // The minimum keeps a short synopsis at the usual row height, and lifting the maximum lets one
    // that wraps within 220 pixels make its row taller.
    _synopsisRow->setMinimumHeight(MineTile::kHeight);
    _synopsisRow->setMaximumHeight(QWIDGETSIZE_MAX);
    auto* rows = mineTileGroup({_avatarRow, _nicknameRow, _synopsisRow});
    auto* framed = new QWidget;
    auto* frame = new QVBoxLayout(framed);
    frame->setContentsMargins(12, 0, 12, 0);
    frame->addWidget(rows);
    column->addWidget(framed);
    return fields;
}

QCoro::Task<void> ProfileEditorPage::editNickname() {
    UserController* user = _user;
    if (user == nullptr) {
        co_return;
    }
    SingleTextEditorOptions options;
    options.title = S::current()->profileEditorNicknameTitle();
    options.oldValue = user->profile().nickName.value();
    options.hint = S::current()->profileEditorNicknameHint();
    options.minLength = 1;
    options.maxLength = 18;
    // The bool tells the editor whether the change went through. The captured pointer is copied
    // into a local before the first suspension, since the capture lives in the lambda object and
    // not in the coroutine's frame.
    options.onSave = [user](QString text) -> QCoro::Task<bool> {
        UserController* owner = user;
        co_return owner != nullptr && co_await ErrorReport::reported(LoadingIndicator::during(owner->changeNickName(std::move(text))));
    };
    co_await life().guard(SingleTextEditorUtil::showSingleTextEditorPage(std::move(options)));
}

QCoro::Task<void> ProfileEditorPage::editSynopsis() {
    UserController* user = _user;
    if (user == nullptr) {
        co_return;
    }
    SingleTextEditorOptions options;
    options.title = S::current()->profileEditorSynopsisTitle();
    options.oldValue = user->profile().summary.value();
    options.hint = S::current()->profileEditorSynopsisHint();
    // Unlike the nickname, the synopsis sets no minLength here.
    options.maxLines = 4;
    options.maxLength = 100;
    options.onSave = [user](QString text) -> QCoro::Task<bool> {
        UserController* owner = user;
        co_return owner != nullptr && co_await ErrorReport::reported(LoadingIndicator::during(owner->changeSummary(std::move(text))));
    };
    co_await life().guard(SingleTextEditorUtil::showSingleTextEditorPage(std::move(options)));
}
