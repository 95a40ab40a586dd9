/*
 * Turns a menu entry's icon, which may be a ready-made control, a font glyph or a picture address,
 * into one widget that lets mouse events through. The kind held in the entry picks the branch, and
 * an entry without an icon gives null, which callers must expect.
 */
#include "app/page/widgets/popup_menu_icon.h"

#include "common/ui/icons/material_icons.h"
#include "common/ui/medias/image_view/url_image.h"

#include <QPainter>
#include <QWidget>

namespace {

// One glyph of the icon font, centred in its square.
class MenuGlyphIcon : public QWidget {
public:
    // A code point above 0xFFFF takes two QString units, so the glyph is kept as a string and not
    // as a single QChar.
    MenuGlyphIcon(char32_t codePoint, QColor color, int size, QWidget* parent)
        : QWidget(parent), _glyph(QString::fromUcs4(&codePoint, 1)), _color(std::move(color)), _size(size) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(MaterialIcons::font(_size));
        painter.setPen(_color);
        painter.drawText(rect(), Qt::AlignCenter, _glyph);
    }

private:
    QString _glyph;
    QColor _color;
    int _size;
};

}  // namespace

QWidget* getIconWidget(const PopupMenuItemModel& item, const QColor& color, int size, QWidget* parent) {
    if (!item.icon) {
        return nullptr;
    }
    QWidget* view = nullptr;
    if (const auto* control = std::get_if<PopupMenuWidget>(&*item.icon)) {
        // Shown as it is made: neither sized nor coloured here.
        view = control->make(parent);
        // The maker may return null, so this is checked before the view is touched.
        if (view == nullptr) {
            return nullptr;
        }
        // A control that already has a name keeps it; glyphs and pictures always take the common
        // one.
        if (view->objectName().isEmpty()) {
            view->setObjectName(QStringLiteral("menuIcon"));
        }
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        return view;
    }
    if (const auto* glyph = std::get_if<PopupMenuGlyph>(&*item.icon)) {
        view = new MenuGlyphIcon(glyph->codePoint, color, size, parent);
    } else {
        UrlImageOptions options;
        // Text is the one kind left here. A further kind added to the variant needs its own branch
        // above, or this std::get throws.
        options.url = std::get<QString>(*item.icon);
        options.width = size;
        options.height = size;
        options.fit = BoxFit::cover;
        options.cacheDays = 7;
        options.showProgress = false;
        auto* image = new UrlImage(options, parent);
        image->setFixedSize(size, size);
        view = image;
    }
    view->setObjectName(QStringLiteral("menuIcon"));
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}
