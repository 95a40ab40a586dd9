#pragma once

#include "app/page/category_settings/category_access.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/core/network_api/common/common_response_icon_item.h"
#include "common/utils/http/api_response.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class EmptyView;
class QLabel;
class QLineEdit;
class TextController;

// The icon catalogue of the category editors: each kind's name as a heading, its icons below in
// rows of six (48 wide, gaps of (width − 288) / 5 but at least 6, rows 16 apart). The chosen icon
// is drawn white on a circle of the highlight colour.
class CategoryIconGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSize = 48;
    // How far the focus ring lies outside the icon the keys are on.
    static constexpr int kRingOutset = 3;

    explicit CategoryIconGrid(QWidget* parent = nullptr);

    void setKinds(const QList<CommonResponseIconKind>& kinds);
    const QList<CommonResponseIconKind>& kinds() const { return _kinds; }
    qint64 chosen() const { return _chosen; }
    void setChosen(qint64 iconId);
    // Where an icon is drawn (for taps from tests), an empty rectangle for none.
    QRect iconRect(qint64 iconId) const;
    // The icon the keys are on (the arrows move them, Enter or Space chooses it); -1 for none.
    qint64 keyIcon() const;
    static int gapFor(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void chosenChanged(qint64 iconId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    struct Cell {
        QRect rect;
        qint64 iconId = -1;
        QString url;
    };
    struct Heading {
        QRect rect;
        QString text;
    };
    // Lays out headings and icons for `width`; the height used.
    int _layout(int width, QList<Heading>* headings, QList<Cell>* cells) const;

    void _rebuild();
    void _place();
    void _tint();
    // The ring around the icon the keys are on, and that icon in sight.
    void _showKeyIcon();

    QList<CommonResponseIconKind> _kinds;
    qint64 _chosen = -1;
    int _keyAt = -1;
    QList<QLabel*> _headings;
    QList<class UrlImage*> _images;
};

// What both category editors share: the route's parameters, the app bar with "确定" / "Confirm",
// the name field with its counter, the icon catalogue, and the one request of a confirm.
class CategoryEditorPage : public QWidget {
    Q_OBJECT
public:
    struct Args {
        qint64 familyId = 0;
        qint64 categoryId = -1;  // -1: add
        qint64 iconId = -1;      // -1: none chosen
        QString categoryName;
        QString categoryShortName;
        qint64 parentId = 0;
        QString parentName;
        QString parentIconUrl;
        ChargeKind type = ChargeKind::expense;
    };
    // The parameters of the current route.
    static Args argsFromRoute();

    bool isEditing() const { return _args.categoryId != -1; }
    const Args& args() const { return _args; }
    QString title() const;
    QLineEdit* nameField() const;
    QLineEdit* shortNameField() const;
    CategoryIconGrid* icons() const { return _icons; }
    // Shown above the empty catalogue while it could not be loaded: the network's words and a reload.
    EmptyView* iconsFailure() const { return _iconsFailure; }
    QWidget* confirmButton() const { return _confirm; }
    // The icon catalogue, asked each time the page opens, again by the reload of a failed one and
    // when the network is back after it failed.
    QCoro::Task<void> loadIcons();
    QCoro::Task<void> confirm();

protected:
    // `big`: the big-category editor (name and short name) rather than the small one's.
    CategoryEditorPage(CategoryServices services, Args args, bool big, QWidget* parent);

private:
    QWidget* _field(TextController* controller, const QString& hint, int limit, QLineEdit** line);

    CategoryServices _services;
    Args _args;
    bool _big;
    bool _busy = false;
    TextController* _name;
    TextController* _shortName = nullptr;
    QLineEdit* _nameLine = nullptr;
    QLineEdit* _shortLine = nullptr;
    CategoryIconGrid* _icons;
    EmptyView* _iconsFailure = nullptr;
    // While the catalogue could not be loaded: the failed call, if the server was asked.
    bool _iconsFailed = false;
    std::optional<ApiResponseBase> _iconsFailedCall;
    bool _loadingIcons = false;
    QWidget* _confirm = nullptr;
};

// A big category: added (from the add-system page's "自定义新增") or edited (from its menu).
class NewCategoryPage : public CategoryEditorPage {
    Q_OBJECT
public:
    explicit NewCategoryPage(CategoryServices services, QWidget* parent = nullptr);
    NewCategoryPage(CategoryServices services, Args args, QWidget* parent);
};

// A small category under a big one: added (the add tile, the charge panel) or edited.
class EditCategoryPage : public CategoryEditorPage {
    Q_OBJECT
public:
    explicit EditCategoryPage(CategoryServices services, QWidget* parent = nullptr);
    EditCategoryPage(CategoryServices services, Args args, QWidget* parent);
};
