/*
 * Keeps the boxes the page shows in a script array and copies them into C++ strings on request.
 * WatchPageBoxes must run before PageBoxesSeen, as it creates the array; turning watching off
 * empties it too, so read first.
 */
#include "PageReading.h"

#include <emscripten.h>

#include <cstdlib>

namespace {
// clang-format off
EM_JS(void, watchBoxes, (int watch), {
    self.MelquizBoxesSeen = [];
    MelquizWeb.onBox = watch ? (box) => {
        MelquizBoxesSeen.push(box);
        setTimeout(() => box.ok.click(), 0);
    } : null;
});
EM_JS(int, boxCount, (), { return MelquizBoxesSeen.length; });
// Any part but 0 and 1 gives the error flag as "1" or "", which PageBoxesSeen turns into a bool.
EM_JS(char*, boxPart, (int index, int part), {
    const box = MelquizBoxesSeen[index];
    return allocateUTF8(part === 0 ? box.caption : part === 1 ? box.text : box.error ? "1" : "");
});
// clang-format on
} // namespace

std::string Taken(char* text) {
    std::string copy(text);
    std::free(text);
    return copy;
}

void WatchPageBoxes(bool watch) {
    watchBoxes(watch ? 1 : 0);
}

std::vector<TPageBox> PageBoxesSeen() {
    std::vector<TPageBox> boxes;
    for (int i = 0; i < boxCount(); ++i)
        boxes.push_back(
            {Taken(boxPart(i, 0)), Taken(boxPart(i, 1)), !Taken(boxPart(i, 2)).empty()});
    return boxes;
}
