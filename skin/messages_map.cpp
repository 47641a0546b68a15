/*
 * Keeps a single function-local static table of texts. GetText uses operator[], so looking up an
 * unknown key adds that key with the empty text.
 */
#include "skin/messages_map.h"

namespace orvane::skin {

CMessagesMap& CMessagesMap::Instance() {
    static CMessagesMap table;
    return table;
}

void CMessagesMap::SetText(const std::string& key, const std::string& text) {
    texts_[key] = text;
}

std::string CMessagesMap::GetText(const std::string& key) {
    return texts_[key];
}

}  // namespace orvane::skin
