// The parameter list of a request to the meeting client.
#include "support/MeetingClientPrivate.h"

#include <cstring>

using namespace meeting_client;

namespace
{

// Keys longer than this many bytes are refused by AppendParam; this file sets no limit on values.
constexpr size_t kMaxKeyBytes = 127;

struct ActionWord
{
    const char* word;
    int code;
};
// Words an "action" parameter may carry, each mapped to the action code kept in the shared state;
// any other word leaves the code as it was.
const ActionWord kActionWords[] = {{"join", PluginActionJoin},
                                   {"start", PluginActionStart},
                                   {"launch", PluginActionLaunch},
                                   {"schedule", PluginActionSchedule},
                                   {"profile", PluginActionProfile}};

} // namespace

// Makes the shared list on first use. A known "action" word sets the action code before the pair
// is stored, so the code changes even when SetParamValue then refuses the pair. That happens, for
// example, with a null value for a new key. SetParamValue's result is dropped.
void AddParam(const char* value, const char* key)
{
    CPluginImpHelper& state = CPluginImpHelper::Instance();
    PluginParamList& list = state.EnsureParamList();
    if (value && key && strcmp(key, "action") == 0)
    {
        for (const ActionWord& word : kActionWords)
        {
            if (strcmp(value, word.word) == 0)
                state.SetActionCode(word.code);
        }
    }
    SetParamValue(value, &list, key);
}

// An existing key gets the new value, and a null value becomes empty. A new key is appended.
// FindParam reports a missing key as the list size, so the range check sends that case to
// AppendParam.
bool SetParamValue(const char* value, PluginParamList* list, const char* key)
{
    if (!key || !list)
        return false;
    int index = FindParam(list, key);
    if (index < 0 || index >= static_cast<int>(list->size()))
        return AppendParam(value, key, list);
    (*list)[static_cast<size_t>(index)].value = value ? value : "";
    return true;
}

bool AppendParam(const char* value, const char* key, PluginParamList* list)
{
    if (!value || !key || !list || strlen(key) > kMaxKeyBytes)
        return false;
    list->push_back(PluginParam{key, value});
    return true;
}

// Keys are compared exactly and case matters; the first equal key wins. A null key gives -1 and a
// null list gives 0. Callers treat any index outside [0, size) as not found.
int FindParam(const PluginParamList* list, const char* key)
{
    if (!key)
        return -1;
    if (!list)
        return 0;
    for (size_t i = 0; i < list->size(); ++i)
    {
        if ((*list)[i].key == key)
            return static_cast<int>(i);
    }
    return static_cast<int>(list->size());
}

// The returned pointer is valid only until that entry's value changes or the list is cleared or
// freed.
const char* GetParamValue(const char* key)
{
    PluginParamList* list = CPluginImpHelper::Instance().GetParamList();
    int index = FindParam(list, key);
    if (!list || index < 0 || index >= static_cast<int>(list->size()))
        return nullptr;
    return (*list)[static_cast<size_t>(index)].value.c_str();
}

void ClearParamList(PluginParamList* list)
{
    if (list)
        list->clear();
}

// Empties the list and then releases it; afterwards the pointer is null.
void FreeParamList(std::unique_ptr<PluginParamList>& list)
{
    ClearParamList(list.get());
    list.reset();
}
