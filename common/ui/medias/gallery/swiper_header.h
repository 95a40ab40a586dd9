#pragma once

#include "common/utils/media/image_item.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class UrlImage;

// The gallery's bar: "i/n" on half-transparent black, a back arrow on the left and, on the right,
// "原图" (while a reduced picture's full one has not been asked for) and the share icon.
class MySwiperHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 40;
    static constexpr const char* shareAsset = "assets/images/share.png";

    MySwiperHeader(const ImageItemList& items, Rx<int>& currentIndex, QWidget* parent = nullptr);

    // "3/9": the index from one, and the count.
    static QString counterText(int index, int count);
    // Whether the item offers its full picture: a source file whose path differs from the item's,
    // not asked for yet, and no video.
    static bool offersFullPicture(const ImageItem& item);

    QLabel* counter() const { return _counter; }
    QAbstractButton* backButton() const { return _back; }
    QAbstractButton* fullPictureButton() const { return _full; }
    QAbstractButton* shareButton() const { return _share; }

    void showFullPicture();
    void share();

Q_SIGNALS:
    void backRequested();
    // The current item's full picture was asked for: its page loads it.
    void reloadRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _refresh();
    QCoro::Task<void> _shareItem(std::shared_ptr<ImageItem> item);

    const ImageItemList& _items;
    Rx<int>& _index;
    QLabel* _counter;
    QAbstractButton* _back;
    QAbstractButton* _full;
    QAbstractButton* _share;
    Lifetime _life;
};
