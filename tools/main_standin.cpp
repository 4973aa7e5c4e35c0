// Stand-in for a sibling program that is not part of this package
// (QUORVALE.EXE or SETUPQV7.OVL): it names the function that was asked for,
// waits for a key and hands back to the utilities program.
#include <cstdio>
#include <exception>
#include <string>

#include "app/startup.h"
#include "common/settings.h"
#include "frame/configuration.h"
#include "platform/console.h"
#include "platform/glyphs.h"
#include "platform/system.h"
#include "screen/builtin_tables.h"
#include "screen/toolkit.h"

#ifndef QV_STANDIN_NAME
#define QV_STANDIN_NAME "QUORVALE.EXE"
#endif

namespace {

// The label of the menu item that produced the code, when there is one.
std::string functionLabel(const std::string& code) {
    if (code.size() != 2) return {};
    const qv::MenuDefinition* menu = qv::findMenu(code[0]);
    if (!menu) return {};
    for (auto label : menu->labels)
        if (!label.empty() && label.front() == code[1]) return std::string(label);
    return {};
}

void run() {
    using namespace qv;
    loadDefaults();
    std::string qv7 = platform::getEnvironment("QV7");
    if (!qv7.empty() && std::string("SDF").find(qv7[0]) != std::string::npos) settings.screenMode = qv7.substr(0, 1);
    configure(ConfigureMode::Read, settings.printerDevice, settings.activeAccount, settings.activeSubAccount, settings.siblingText);
    const std::string code = qv7.size() >= 2 ? qv7.substr(qv7.size() - 2) : qv7;

    toolkit.frameShown = 1;
    toolkit.contextLabel = QV_STANDIN_NAME;
    toolkit.screenTitle = CentreText(39, "Program not installed");
    DrawScreenFrame();
    DrawBox(8, 16, 12, 68, 0, 1);
    std::string asked = "Function \"" + code + "\"";
    std::string label = functionLabel(code);
    if (!label.empty()) asked += " (" + label + ")";
    PutText(asked, 10, 15, 0, 1);
    PutText(std::string("belongs to ") + QV_STANDIN_NAME + ", which is not installed.", 12, 15, 0, 1);
    PutText("Only the utilities program is part of this package.", 13, 15, 0, 1);
    WaitKeyMessage("Press any key to return to the utilities program", 25);

    for (;;) {
        // "U-" names no function, so the menu bar opens on the Utilities menu.
        platform::setEnvironment("QV7", settings.screenMode + "U-");
        int error = platform::startProgram(settings.systemPath + "UTILQV7.OVL");
        ClearScreen();
        PutText("UTILQV7.OVL could not be started (error " + std::to_string(error) + ").", 10, 5, 3, 4);
        PutText("Press Esc to leave, any other key to try again.", 12, 5, 0, 1);
        if (WaitKey() == "\x1b") platform::console().endProgram(1);
    }
}

}  // namespace

int main() {
    try {
        run();
    } catch (const std::exception& e) {
        qv::platform::console().suspend();
        std::fprintf(stderr, "%s: %s\n", QV_STANDIN_NAME, e.what());
        return qv::kInternalFaultStatus;
    }
}
