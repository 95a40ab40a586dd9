#pragma once

#include <QWidget>

#include <vector>

class ViewTreeUtil {
public:
    // The widgets of kind T below `node` (not `node` itself), depth-first: each widget before the
    // widgets below it, siblings in their order.
    template <typename T>
    static std::vector<T*> filterElements(QWidget* node) {
        std::vector<T*> found;
        if (node != nullptr) {
            _collect(node, found);
        }
        return found;
    }

private:
    template <typename T>
    static void _collect(QWidget* node, std::vector<T*>& found) {
        for (QWidget* child : node->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (auto* match = dynamic_cast<T*>(child)) {
                found.push_back(match);
            }
            _collect(child, found);
        }
    }
};
