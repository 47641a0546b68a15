#pragma once
// The process-wide table of user-visible texts, looked up by upper-case key ("APP_NAME").
// Texts are UTF-8. Filled from the chosen language file on the GUI thread.

#include <map>
#include <string>

namespace orvane::skin {

class CMessagesMap final {
  public:
    // The one table, created empty on first use.
    static CMessagesMap& Instance();

    // Inserts the key or replaces its text.
    void SetText(const std::string& key, const std::string& text);
    // A copy of the key's text; an unknown key is inserted with the empty text.
    std::string GetText(const std::string& key);

    CMessagesMap(const CMessagesMap&) = delete;
    CMessagesMap& operator=(const CMessagesMap&) = delete;

  private:
    CMessagesMap() = default;
    std::map<std::string, std::string> texts_;
};

}  // namespace orvane::skin
