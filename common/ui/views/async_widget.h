#pragma once

#include "common/utils/runtime/lifetime.h"
#include "common/utils/theme/text_styles.h"

#include <QColor>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

// What a content builder of AsyncWidget builds for.
enum class AsyncWidgetState {
    none,     // unused by the kit
    init,     // the value is still pending (no value)
    failed,   // unused by the builders: a failure shows the kit's own text
    success,  // the value has arrived
};

// The pending indicator beside the content: its size (the font size of the text it goes with) and
// colour (that text's colour).
struct AsyncWidgetLoadingWrapper {
    double size = 14;
    QColor color;
};

// A view over a value still to come. While pending it shows the content built for `init`, a gap as
// wide as the indicator's size and a turning ring (stroke 2) in a square of that size; with the
// value, the content built for `success`; when the value fails, "加载失败" / "Failed".
class AsyncWidget : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(AsyncWidgetState state, const QVariant& value)>;

    AsyncWidget(QCoro::Task<QVariant> future, Builder builder, AsyncWidgetLoadingWrapper loading,
                QWidget* parent = nullptr);

    AsyncWidgetState state() const { return _state; }
    QWidget* content() const { return _content; }

private:
    QCoro::Task<void> _await(QCoro::Task<QVariant> future);
    void _show(QWidget* content, bool pending);

    Builder _builder;
    AsyncWidgetLoadingWrapper _loading;
    AsyncWidgetState _state = AsyncWidgetState::init;
    QWidget* _content = nullptr;
    QWidget* _spinner = nullptr;
    Lifetime _life;
};

// The text form of a value still to come, in a text style.
class AsyncText : public AsyncWidget {
    Q_OBJECT
public:
    AsyncText(QCoro::Task<QVariant> future, TextStyleName style, QWidget* parent = nullptr);
};
