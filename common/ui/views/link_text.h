#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QTextDocument;

// A rich text that wraps to its width and holds links (anchors). The links are what the keys reach:
// Tab enters the text on its first link (Backtab on its last) and goes from link to link before it
// leaves, Enter or Space opens the link with the focus, and the keyboard's ring shows round that link
// only. The mouse opens a link by a click, with the pointing hand over it.
class LinkText : public QWidget {
    Q_OBJECT
public:
    explicit LinkText(QWidget* parent = nullptr);
    ~LinkText() override;

    void setHtml(const QString& html);
    QString html() const { return _html; }
    bool isEmpty() const { return _html.isEmpty(); }

    // The links in the order of the text (an anchor split by formatting counts once).
    struct Link {
        QString href;
        int start = 0;
        int end = 0;
    };
    const QList<Link>& links() const { return _links; }
    // The link the keys are on, -1 when none.
    int focusedLink() const { return _focused; }
    // Where `link` is drawn: one rectangle per line it runs over.
    QList<QRectF> linkBoxes(int link) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void linkActivated(const QString& href);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The link under `at` (widget coordinates), -1 when none.
    int _linkAt(const QPointF& at) const;
    void _setFocused(int link);
    void _layOut(int width) const;
    QPointF _origin() const;

    QString _html;
    QTextDocument* _document;
    QList<Link> _links;
    int _focused = -1;
    int _pressed = -1;
    mutable int _laidOutWidth = -1;
};
