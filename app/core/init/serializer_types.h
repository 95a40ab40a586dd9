#pragma once

#include <QList>
#include <QString>

#include <typeindex>

// One type the HTTP client may read an answer into, with the name it goes by.
struct SerializerType {
    QString name;
    std::type_index type;
};

// The types answers are read into, in their fixed order, the text type first. Records that are not
// built yet have their place in the list as a comment and join it when they land.
const QList<SerializerType>& appSerializerTypes();
