// Steps, added to the display host's:
//   gamepage KIND COUNT     controller 0 shows a page of the game as its open menu: video, look or main
//                           (COUNT: the video page's controls or the look page's aliases)
//   gamepageagain I         the I-th page made by gamepage (from 0) is shown again
//   rowitems NAME TEXT      one line of readings: the selected index and the entries of the combo with that text
//   rowfocus TEXT           the control of the active page with that text takes the focus
//   mouse X Y               controller 0's mouse position in menu units
//   rowsreport NAME         one line of readings: settings generation, main-menu flag, heartbeat, page
#include "NativeMenuSteps.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/GuiController.h"
#include "engine/StandInCore.h"
#include "engine/ViewportModel.h"
#include "shared/SharedState.h"

using namespace standin;

namespace {

// Runs four extra verbs of the display host's step script against controller 0. RunNativeMenuStep
// matches the verb and then works on the engine objects in place: controller fields sit at fixed
// offsets, while page and control properties are found by name through exports of Core.dll. The
// page that gamepage installs is the one a later rowfocus or rowsreport finds through the
// controller.
UObject* Controller() { return MenuHostController(0); }

using PropertyOffsetFn = int32_t (*)(UObject*, const char*);
using StringTextFn = const char* (*)(const FArray*);

// A null object gives -1, and callers take a negative result as no such property. The export is
// looked up on the first call and kept.
int32_t Offset(UObject* object, const char* name) {
    static auto offset = ExportOf<PropertyOffsetFn>("Core.dll", "StandIn_PropertyOffset");
    return object != nullptr ? offset(object, name) : -1;
}

std::string Text(UObject* object) {
    static auto text = ExportOf<StringTextFn>("Core.dll", "StandIn_StringText");
    const int32_t at = Offset(object, "Text");
    return at >= 0 ? text(&FieldAt<FArray>(object, size_t(at))) : "";
}

UObject* ActivePage() { return FieldAt<UObject*>(Controller(), kControllerActivePage); }

std::vector<UObject*> g_gamePages;

void ShowPage(UObject* page) {
    UObject* controller = Controller();
    FieldAt<UObject*>(controller, kControllerActiveMenu) = page;
    FieldAt<UObject*>(controller, kControllerActivePage) = page;
    FieldAt<int32_t>(controller, kControllerOpenMenuCount) = page != nullptr ? 1 : 0;
}

UObject* PageControl(UObject* page, const std::string& text) {
    const int32_t controls = Offset(page, "Controls");
    if (controls < 0) return nullptr;
    const FArray& array = FieldAt<FArray>(page, size_t(controls));
    for (int32_t i = 0; i < array.Num; ++i) {
        UObject* control = static_cast<UObject**>(array.Data)[i];
        if (Text(control) == text) return control;
    }
    return nullptr;
}

// Zero covers an empty page, a page without Controls and no page at all.
int32_t ControlCount(UObject* page) {
    const int32_t at = Offset(page, "Controls");
    return at >= 0 ? FieldAt<FArray>(page, size_t(at)).Num : 0;
}

}  // namespace

bool RunNativeMenuStep(const std::string& verb, const std::string& rest, const MenuHostContext& context) {
    if (verb == "gamepage") {
        char kind[32] = {};
        int count = 0;
        std::sscanf(rest.c_str(), "%31s %d", kind, &count);
        using NewPageFn = UObject*(__cdecl*)(const char*, int32_t);
        UObject* page = ExportOf<NewPageFn>("GUI.dll", "StandIn_NewMenuPage")(kind, count);
        g_gamePages.push_back(page);
        ShowPage(page);
    } else if (verb == "gamepageagain") {
        const size_t index = size_t(std::atoi(rest.c_str()));
        ShowPage(index < g_gamePages.size() ? g_gamePages[index] : nullptr);
    } else if (verb == "rowfocus") {
        UObject* page = ActivePage();
        UObject* control = PageControl(page, rest);
        const int32_t focus = Offset(page, "FocusedControl");
        if (control != nullptr && focus >= 0) FieldAt<UObject*>(page, size_t(focus)) = control;
    } else if (verb == "rowitems") {
        const size_t cut = rest.find(' ');
        const std::string name = rest.substr(0, cut), text = cut == std::string::npos ? "" : rest.substr(cut + 1);
        UObject* control = PageControl(ActivePage(), text);
        const int32_t itemsAt = Offset(control, "Items"), indexAt = Offset(control, "Index");
        static auto stringText = ExportOf<StringTextFn>("Core.dll", "StandIn_StringText");
        std::string items;
        if (itemsAt >= 0) {
            const FArray& array = FieldAt<FArray>(control, size_t(itemsAt));
            for (int32_t i = 0; i < array.Num; ++i) {
                std::string item = stringText(&static_cast<const FArray*>(array.Data)[i]);
                for (char& c : item)
                    if (c == ' ') c = '_';
                items += (i ? "|" : "") + item;
            }
        }
        std::fprintf(context.out, "%s: index=%d items=%s\n", name.c_str(),
                     indexAt >= 0 ? FieldAt<int32_t>(control, size_t(indexAt)) : -1,
                     items.empty() ? "-" : items.c_str());
        std::fflush(context.out);
    } else if (verb == "mouse") {
        int x = 0, y = 0;
        std::sscanf(rest.c_str(), "%d %d", &x, &y);
        FieldAt<int32_t>(Controller(), kControllerMouseX) = x;
        FieldAt<int32_t>(Controller(), kControllerMouseY) = y;
    } else if (verb == "rowsreport") {
        const kelvane::SharedState* shared = MenuHostShared(context);
        const GuiControllerRecord* gui = ExportOf<GuiControllerRecordFn>("GUI.dll", "StandInGuiRecord")();
        const uint32_t heartbeat = shared != nullptr ? shared->menuHeartbeat : 0;
        const char* age = heartbeat == 0 ? "never" : GetTickCount() - heartbeat < 5000u ? "fresh" : "stale";
        UObject* page = ActivePage();
        const int32_t titleAt = Offset(page, "TitleText");
        static auto text = ExportOf<StringTextFn>("Core.dll", "StandIn_StringText");
        std::string title = titleAt >= 0 ? text(&FieldAt<FArray>(page, size_t(titleAt))) : "";
        for (char& c : title)
            if (c == ' ') c = '_';
        std::fprintf(context.out, "%s: generation=%d mainMenuShown=%d heartbeat=%s controls=%d title=%s keyEvents=%d\n",
                     rest.c_str(), shared != nullptr ? int(shared->settingsGeneration) : -1,
                     shared != nullptr ? int(shared->mainMenuShown) : -1, age, ControlCount(page),
                     title.empty() ? "-" : title.c_str(), gui->keyEvents);
        std::fflush(context.out);
    } else {
        return false;
    }
    return true;
}
