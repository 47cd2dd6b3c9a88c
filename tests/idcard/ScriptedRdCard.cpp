// A reader library whose answers the test steers: the result of each command and the
// files the read command leaves (written even when the read reports failure, like a
// library that gives up half way). The ScriptedRdCard_* exports steer it; the test
// keeps the library loaded so the state survives the reader's own load and unload.
#include "RdCard.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct State
{
    int32_t results[3] = {RDCARD_OK, RDCARD_OK, RDCARD_OK};
    std::optional<std::vector<uint8_t>> files[4];
    bool textIsFifo = false;
    int32_t calls[3] = {};
};

State &S()
{
    static State state;
    return state;
}

const char *const kNames[4] = {RDCARD_FILE_TEXT, RDCARD_FILE_PHOTO, RDCARD_FILE_WLT, RDCARD_FILE_EXTRA};

int Slot(uint8_t command)
{
    switch (command) {
    case RDCARD_CMD_OPEN:
        return 0;
    case RDCARD_CMD_FIND:
        return 1;
    case RDCARD_CMD_READ:
        return 2;
    default:
        return -1;
    }
}

} // namespace

extern "C" {

RDCARD_EXPORT void ScriptedRdCard_Reset()
{
    S() = State {};
}

RDCARD_EXPORT void ScriptedRdCard_SetResults(int32_t open, int32_t find, int32_t read)
{
    S().results[0] = open;
    S().results[1] = find;
    S().results[2] = read;
}

// size < 0: the read leaves no such file.
RDCARD_EXPORT void ScriptedRdCard_SetFile(int index, const uint8_t *data, int32_t size)
{
    if (size < 0)
        S().files[index].reset();
    else
        S().files[index] = std::vector<uint8_t>(data, data + size);
}

RDCARD_EXPORT void ScriptedRdCard_SetTextFifo(int on)
{
    S().textIsFifo = on != 0;
}

RDCARD_EXPORT int32_t ScriptedRdCard_Calls(int command)
{
    const int slot = Slot(static_cast<uint8_t>(command));
    return slot < 0 ? 0 : S().calls[slot];
}

RDCARD_EXPORT int32_t UCommand1(uint8_t *command, int32_t *parameter0, int32_t *parameter1, void *parameter2)
{
    if (!command || !parameter0 || !parameter1 || !parameter2)
        return RDCARD_ERR_PARAMETER;
    const int slot = Slot(*command);
    if (slot < 0)
        return RDCARD_ERR_PARAMETER;
    ++S().calls[slot];
    if (slot == 2) {
        const std::string prefix = static_cast<const char *>(parameter2);
        if (S().textIsFifo)
            ::mkfifo((prefix + kNames[0]).c_str(), 0600);
        for (int i = 0; i < 4; ++i) {
            if (!S().files[i] || (i == 0 && S().textIsFifo))
                continue;
            if (FILE *f = std::fopen((prefix + kNames[i]).c_str(), "wb")) {
                std::fwrite(S().files[i]->data(), 1, S().files[i]->size(), f);
                std::fclose(f);
            }
        }
    }
    return S().results[slot];
}

} // extern "C"
