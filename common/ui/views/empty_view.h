#pragma once

#include "common/ui/style/kit_pictures.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class UserFormSubmitButton;

// The placeholder for empty, loading and failed content: a transparent area as wide as its parent,
// 20 pixels clear above and below, holding a centred column of the picture, a 10-pixel gap, the text
// in f_12_black40 (running the action when tapped, when there is one) and, with the reload flag, a
// reload button 24 pixels below. Made only through the factories.
class EmptyView : public QWidget {
    Q_OBJECT
public:
    // `text` when given, else "暂无内容" / "empty view"; the empty picture at 160 x 164 unless
    // `showImage` is false.
    static EmptyView* empty(bool showImage = true, const QString& text = QString());
    // The same text and picture at 145 x 124.
    static EmptyView* emptySmall();
    // The text alone.
    static EmptyView* emptyText();
    // "努力加载中..." / "loading...", no picture.
    static EmptyView* loading();
    // "网络异常，请点击重新加载或检查网络" / "Network error. Please try later.", the offline picture when
    // `showImage`, and the reload button ("重新加载" in both languages) running `action`.
    static EmptyView* network(std::function<void()> action, bool showImage = true);
    // Not a placeholder: an endless thin progress line, 1 pixel high, c_yellow moving over c_bg_grayF2.
    static QWidget* loadingLine();

    const QString& text() const { return _text; }
    bool showsImage() const { return _showImage; }
    QSize imageSize() const { return _imageSize; }
    bool hasReload() const { return _reload != nullptr; }
    UserFormSubmitButton* reloadButton() const { return _reload; }
    QLabel* textLabel() const { return _label; }

private:
    struct Spec {
        QString text;
        QSize imageSize{160, 164};
        bool reload = false;
        bool showImage = true;
        KitPicture picture = KitPicture::empty;
        std::function<void()> action;
    };
    explicit EmptyView(Spec spec);

    QString _text;
    bool _showImage;
    QSize _imageSize;
    QLabel* _label = nullptr;
    UserFormSubmitButton* _reload = nullptr;
};
