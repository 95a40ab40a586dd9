#pragma once

#include "common/ui/views/tap_area.h"
#include "common/utils/runtime/lifetime.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class ImageUploadController;
class QHBoxLayout;
class QLabel;
class QScrollArea;


// The row of gathered pictures and videos above the charge panel's options: 50-pixel cards with a
// remove cross, a tap on a thumbnail opens the gallery, a drag puts a card elsewhere, and the
// owner's add button comes last, centred on the row. A lower row than 50 (the option row's 46)
// makes the cards lower, never the thumbnails. Empty, it shows the owner's hint at its right end,
// 20 pixels high (or as high as the add button).
class ImageUploadBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 50;
    static constexpr int emptyHeight = 20;
    static constexpr int cardSide = 50;
    static constexpr int cardSpacing = 5;
    static constexpr const char* closeAsset = "assets/images/close_rounded.png";

    // The bar shows `controller` (which outlives it); `addButton` is the add button's content.
    ImageUploadBar(ImageUploadController* controller, QWidget* addButton, QString emptyText, QWidget* parent = nullptr);

    // Draws the entries anew.
    void rebuild();

    QLabel* emptyLabel() const { return _emptyLabel; }
    QWidget* addButton() const { return _addButton; }
    // The card of each entry, keyed "image:<index>".
    const std::vector<QWidget*>& cards() const { return _cards; }
    // The remove area of the card at `index`.
    QWidget* removeArea(int index) const;
    // Where a card dragged to `x` (in the list's coordinates) lands, counted before it is taken out.
    int dropIndex(int x) const;

    // The add button's action: the picker, then a redraw when anything was added.
    void tapUpload();

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _makeCard(int index);
    void _placeCards();
    QCoro::Task<void> _upload();

    QPointer<ImageUploadController> _controller;
    QString _emptyText;
    QHBoxLayout* _row;
    QLabel* _emptyLabel;
    QScrollArea* _scroll;
    QWidget* _list;
    TapArea* _addButton;
    std::vector<QWidget*> _cards;
    // A card being dragged: its index, where the press was and whether it has moved far enough.
    int _dragIndex = -1;
    QPoint _pressPos;
    bool _dragging = false;
    bool _hooked = false;
    Lifetime _life;
};
