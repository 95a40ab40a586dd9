/*
 * Shows the background picture of one ledger's conversation and lets the user replace or clear it.
 * The constructors settle the ledger and its room, lay out the preview with two buttons over it
 * and end in _rebuild(). clear() and choose() change the picture through the controller, then
 * _rebuild() reads the address back from the room, so the room stays the one source of what is
 * shown. Resizing goes through _rebuild() too, because the preview and the buttons are placed by
 * hand.
 */
#include "app/page/ledger_looks/chats_background_page.h"

#include "app/core/controller/family_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/picker_file/file_dialog_util.h"
#include "common/ui/router/route_params.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/ui/tablet/padding_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

ChatsBackgroundPage::ChatsBackgroundPage(FamilyController* families, QWidget* parent)
    : ChatsBackgroundPage(families, routeIntParam(QStringLiteral("familyId")), parent) {}

// With no controller, a negative id or an unlisted ledger, _room stays null and the page still
// opens, with an empty preview.
ChatsBackgroundPage::ChatsBackgroundPage(FamilyController* families, qint64 familyId, QWidget* parent)
    : QWidget(parent),
      _families(families),
      _familyId(familyId),
      // Found once: the room list may change under the page, its choice of ledger does not.
      _room(families != nullptr && familyId >= 0 ? listedOnly(families->roomDirectory().find(familyId)) : nullptr) {
    setObjectName(QStringLiteral("chatsBackgroundPage"));
    const AppThemeExtension& ext = getAppThemeExt(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ext.grayF6);
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppBarNormal(S::of(this)->accountChatsBackgroud(), {}, this));
    _body = new QWidget(this);
    column->addWidget(_body, 1);
    _preview = new UrlImage({}, _body);
    _preview->setObjectName(QStringLiteral("chatsBackgroundPreview"));

    // Light text on a dark translucent ground, side by side over the preview's top-right corner.
    auto button = [this](const QString& text, const QString& name, std::function<void()> onTap) {
        auto* panel = new KitPanel(std::nullopt, 4);
        panel->setFillColor(QColor(0, 0, 0, 0x88));
        auto* line = new QHBoxLayout(panel);
        line->setContentsMargins(10, 5, 10, 5);
        auto* label = new QLabel(text, panel);
        QPalette labelPalette = label->palette();
        labelPalette.setColor(QPalette::WindowText, QColor(255, 255, 255, 0xEE));
        label->setPalette(labelPalette);
        QFont font = label->font();
        font.setPixelSize(13);
        label->setFont(font);
        line->addWidget(label);
        auto* area = new TapArea(panel, {.onTap = std::move(onTap), .radius = 4}, _body);
        area->setObjectName(name);
        area->setCursor(Qt::PointingHandCursor);
        return area;
    };
    _clear = button(S::of(this)->chatsBackgroundClear(), QStringLiteral("chatsBackgroundClear"),
                    [this] { startGuarded(_life.guard(clear()), QStringLiteral("chat background clear")); });
    _choose = button(S::of(this)->familyChooseImage(), QStringLiteral("chatsBackgroundChoose"),
                     [this] { startGuarded(_life.guard(choose()), QStringLiteral("chat background choose")); });
    _rebuild();
}

// Read back from the preview's own options, so it tells what is drawn and not what the room holds
// by now.
QString ChatsBackgroundPage::previewUrl() const {
    return _preview->options().url;
}

// Never suspends; it is a task so that its button can start it the way it starts choose(). The
// redraw follows only when the controller returns true.
QCoro::Task<void> ChatsBackgroundPage::clear() {
    FamilyController* families = _families;
    if (families != nullptr && families->clearChatBackground(_familyId)) {
        _rebuild();
    }
    co_return;
}

QCoro::Task<void> ChatsBackgroundPage::choose() {
    FamilyController* families = _families;
    if (families == nullptr) {
        co_return;
    }
    QPointer<ChatsBackgroundPage> alive(this);
    const std::optional<SelectedFile> picked =
        co_await FileDialogUtil::singleImagePickerDialog(S::current()->familyChooseImage());
    // No file picked: leave quietly, with the old background in place.
    if (!picked || families == nullptr) {
        co_return;
    }
    const ChatBackgroundResult changed = co_await LoadingIndicator::during(families->changeChatBackground(_familyId, *picked));
    if (!changed) {
        // A picture that did not upload: the call's words, then a toast with its name; any other
        // failure with the call's words.
        if (const auto& upload = changed.error().upload()) {
            ErrorReport::showAndAdd(*upload, upload->text());
        } else {
            ErrorReport::show(changed.error());
        }
    }
    // Redraw only after a success and while the page still exists, since it may have been closed
    // during the awaits above.
    if (alive && changed) {
        _rebuild();
    }
}

void ChatsBackgroundPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _rebuild();
}

// Can be called repeatedly: the image is set again only when its address or size differs, while
// the buttons are placed on every call.
void ChatsBackgroundPage::_rebuild() {
    // No room and a room without a background both give an empty address, which hides the preview
    // below.
    const QString url = _room ? _room->chatBackground().value_or(QString()) : QString();
    const int screenHeight = screenSizeOf(this).height();
    // The preview never gets taller than the screen: a body of 900 on a screen of 800 gives 800.
    const QSize size(_body->width(), std::min(screenHeight, _body->height()));
    if (_preview->options().url != url || _preview->size() != size) {
        UrlImageOptions options;
        options.url = url;
        options.fit = BoxFit::cover;
        options.width = size.width();
        options.height = size.height();
        _preview->setOptions(options);
        _preview->setGeometry(QRect(QPoint(0, 0), size));
        _preview->setVisible(!url.isEmpty());
    }
    const int gap = 10;
    const QSize choose = _choose->sizeHint();
    const QSize clear = _clear->sizeHint();
    // Placed from the right edge inwards, each as wide as its hint: in a body 400 wide, with hints
    // of 80 and 50, choose starts at 400 - 10 - 80 = 310 and clear at 310 - 10 - 50 = 250.
    _choose->setGeometry(QRect(QPoint(_body->width() - gap - choose.width(), gap), choose));
    _clear->setGeometry(QRect(QPoint(_choose->x() - gap - clear.width(), gap), clear));
    _clear->raise();
    _choose->raise();
}
