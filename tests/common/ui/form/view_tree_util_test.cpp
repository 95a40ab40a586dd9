/*
 * Checks that the typed widget search lists matches depth first and returns an empty list for a
 * null node.
 */
#include "common/ui/form/view_tree_util.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(ViewTreeUtil, FindsWidgetsOfAKindDepthFirstWithoutTheNode) {
    QLineEdit root;  // the node itself is of the kind but not included
    auto* first = new QLineEdit(&root);
    auto* group = new QWidget(&root);
    auto* nested = new QLineEdit(group);
    // Lies inside another match, so the search must go on below nested to find it.
    auto* inner = new QLineEdit(nested);
    new QLabel(group);
    auto* last = new QLineEdit(&root);
    const auto found = ViewTreeUtil::filterElements<QLineEdit>(&root);
    EXPECT_EQ(found, (std::vector<QLineEdit*>{first, nested, inner, last}));
    EXPECT_TRUE(ViewTreeUtil::filterElements<QLineEdit>(nullptr).empty());
}

}  // namespace
