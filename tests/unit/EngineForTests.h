// An engine as the tests make it: the options a test asks for, a console of its own, the built-in
// (US English) date settings, the system's clock unless a test fixes one, and the real services unless
// a test fakes them.
#pragma once

#include "dates/LocaleSettings.h"
#include "engine/UTTemplateEngine.h"
#include "os/Services.h"
#include "util/Console.h"

#include <utility>

// What the engine is given by reference, made before it (a base class is built before the next one).
struct EngineSurroundings {
    EngineSurroundings(const Os::ConsoleService& streams, bool quiet) : console(streams, quiet) {}
    TDateLocaleSettings dateSettings;
    TConsole console;
};

// A console made quiet, as "-quiet" makes it.
inline constexpr bool Quiet = true;

class TTestEngine : private EngineSurroundings, public TTemplateEngine {
public:
    explicit TTestEngine(TEngineOptions options = {}, const Os::ClockService& clock = Os::RealClock(),
                         Os::Services services = Os::RealServices(), bool quiet = false)
        : EngineSurroundings(services.console, quiet),
          TTemplateEngine(options, console,
                          TDateContext{clock, DateFormatLocale{dateSettings, Os::RealLocale()}}, services) {}
    explicit TTestEngine(const Os::ClockService& clock) : TTestEngine(TEngineOptions{}, clock) {}
};
