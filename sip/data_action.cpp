/*
 * Keeps the queue's items in arrival order. Append adds at the back, Take removes from the front,
 * and TakeFirst removes the earliest item a predicate accepts while keeping the rest in order.
 */
#include "sip/data_action.h"

#include <algorithm>

namespace orvane::sip {

void CDataAction::Append(std::unique_ptr<ActionItem> item) {
    // A null item is dropped, so a null from Take or TakeFirst means only that no item qualified.
    if (item == nullptr) {
        return;
    }
    items_.push_back(std::move(item));
}

std::unique_ptr<ActionItem> CDataAction::Take() {
    if (items_.empty()) {
        return nullptr;
    }
    std::unique_ptr<ActionItem> front = std::move(items_.front());
    // Erasing at the front shifts the remaining pointers down, which costs time linear in the
    // queue's length.
    items_.erase(items_.begin());
    return front;
}

std::unique_ptr<ActionItem> CDataAction::TakeFirst(
    const std::function<bool(const ActionItem&)>& accept) {
    // The predicate sees the items front to back, so among several matches the oldest one is
    // taken.
    auto found =
        std::find_if(items_.begin(), items_.end(),
                     [&](const std::unique_ptr<ActionItem>& item) { return accept(*item); });
    if (found == items_.end()) {
        return nullptr;
    }
    std::unique_ptr<ActionItem> item = std::move(*found);
    items_.erase(found);
    return item;
}

}  // namespace orvane::sip
