#pragma once

// What the web drivers (tests/quiz/WebDriver.cpp, tests/layer/WebLayerDriver.cpp) read from the
// page alike: texts handed over by its script, and the boxes it showed.

#include <string>
#include <vector>

// A text the page's script made (allocateUTF8), taken over and freed.
std::string Taken(char* text);

struct TPageBox {
    std::string caption;
    std::string text;
    bool errorIcon = false;
};
// While on, every box shown is noted and closed with its OK button once it is up; turning it on
// forgets the boxes seen before.
void WatchPageBoxes(bool watch);
std::vector<TPageBox> PageBoxesSeen();
