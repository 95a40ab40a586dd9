#include "app/page/home/home_popup_menu.h"

#include "app/core/theme/app_theme_extension.h"
#include "common/ui/icons/material_icons.h"
#include "common/utils/media/asset_util.h"

#include <QFontMetrics>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr QRgb homeMenuText = 0xFFF6F7F9;
constexpr QRgb homeMenuLine = 0xFF5B5B5B;
}

HomePopupMenu::HomePopupMenu(QList<PopupMenuItemModel> items, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), _items(std::move(items)) {
    setObjectName(QStringLiteral("homePopupMenu"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(sizeHint());
}

QFont HomePopupMenu::_font() const {
    QFont font = this->font();
    font.setPixelSize(16);
    return font;
}

QSize HomePopupMenu::sizeHint() const {
    const QFontMetrics metrics(_font());
    int widest = 0;
    for (const auto& item : _items) {
        widest = std::max(widest, metrics.horizontalAdvance(item.text));
    }
    return {20 + PopupMenuItemModel::kIconSize + 13 + widest + 40, kRowHeight * int(_items.size())};
}

void HomePopupMenu::popup(QWidget* anchor) {
    const QPoint corner = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height()));
    move(corner.x() - width(), corner.y());
    show();
}

int HomePopupMenu::rowAt(int y) const {
    const int row = y / kRowHeight;
    return y >= 0 && row < _items.size() ? row : -1;
}

void HomePopupMenu::paintEvent(QPaintEvent*) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ext.gray4C);
    painter.drawRoundedRect(rect(), kRadius, kRadius);
    painter.setFont(_font());
    const int icon = PopupMenuItemModel::kIconSize;
    for (int i = 0; i < _items.size(); ++i) {
        const auto& item = _items.at(i);
        const QRect row(0, i * kRowHeight, width(), kRowHeight);
        const QRect iconBox(20, row.top() + (kRowHeight - icon) / 2, icon, icon);
        if (item.icon) {
            if (const auto* glyph = std::get_if<PopupMenuGlyph>(&*item.icon)) {
                const QString name = glyph->codePoint == 0xe899 ? QStringLiteral("lock_outline") : QString();
                painter.drawPixmap(iconBox.topLeft(),
                                   MaterialIcons::pixmap(name, icon, QColor::fromRgba(homeMenuText), devicePixelRatioF()));
            } else if (const auto* path = std::get_if<QString>(&*item.icon)) {
                QImageReader reader(assetFilePath(*path));
                reader.setScaledSize(QSize(icon, icon) * devicePixelRatioF());
                QImage image = reader.read();
                image.setDevicePixelRatio(devicePixelRatioF());
                painter.drawImage(iconBox.topLeft(), image);
            }
        }
        painter.setPen(QColor::fromRgba(homeMenuText));
        const QRect text(iconBox.right() + 1 + 13, row.top(), width() - iconBox.right() - 13 - 40, kRowHeight);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, item.text);
        if (i + 1 < _items.size()) {
            painter.fillRect(QRectF(text.left(), row.bottom() + 0.5, width() - text.left(), 0.5),
                             QColor::fromRgba(homeMenuLine));
        }
    }
}

void HomePopupMenu::mouseReleaseEvent(QMouseEvent* event) {
    const int row = rect().contains(event->position().toPoint()) ? rowAt(event->position().toPoint().y()) : -1;
    if (row < 0) {
        close();
        return;
    }
    const OperationEnum operation = _items.at(row).operation;
    close();
    Q_EMIT picked(operation);
}
