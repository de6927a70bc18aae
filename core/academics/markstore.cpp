#include "core/academics/markstore.h"

namespace kitabora {

qint32 MarkStore::intern(const QString& text) {
    const auto it = textIndex.constFind(text);
    if (it != textIndex.cend())
        return *it;
    const auto index = qint32(texts.size());
    texts.append(text);
    textIndex.insert(text, index);
    return index;
}

qint32 MarkStore::find(const QString& text) const {
    return textIndex.value(text, -1);
}

QString MarkStore::text(qint32 index) const {
    return index < 0 ? QString() : texts.at(index);
}

} // namespace kitabora
