/*
 * Ties the shell together: it maps the three start-up notifications to their command classes and
 * gathers the type registration of the shell's modules behind one call. Nothing here sends a
 * notification, so the chain does not begin in this code.
 */
#include "shell/app/ShellTypes.h"

#include "engine/resources/EngineTypes.h"
#include "shell/app/AppTypes.h"
#include "shell/app/PreloadCommand.h"
#include "shell/app/SplashCommand.h"
#include "shell/app/StartupCommand.h"
#include "shell/assets/AssetTypes.h"
#include "shell/audio/AudioTypes.h"
#include "shell/core/AppFacade.h"
#include "shell/core/CoreTypes.h"
#include "shell/core/NotiConst.h"
#include "shell/native/NativeTypes.h"
#include "shell/resources/ShellResources.h"
#include "shell/screen/ScreenTypes.h"
#include "shell/script/ScriptTypes.h"
#include "shell/ui/UiTypes.h"
#include "shell/update/UpdateTypes.h"
#include "shell/util/UtilTypes.h"
#include "shell/world/WorldTypes.h"

namespace skiff::shell {
namespace {
// The chain of start-up: "Splash", "Preload", then "Startup" once the update
// pipeline is through.
void RegisterStartupCommands(AppFacade& app) {
  // Registered by class and notification name; a command runs when its name is sent, so the order
  // of these three lines does not set the order of start-up.
  app.RegisterCommand<SplashCommand>(NotiConst::SPLASH);
  app.RegisterCommand<PreloadCommand>(NotiConst::PRELOAD);
  app.RegisterCommand<StartupCommand>(NotiConst::STARTUP);
}
}  // namespace

void RegisterShellTypes() {
  RegisterCoreTypes();
  RegisterUtilTypes();
  RegisterUiTypes();
  RegisterWorldTypes();
  RegisterScreenTypes();
  RegisterAssetTypes();
  RegisterAudioTypes();
  RegisterNativeTypes();
  RegisterScriptTypes();
  RegisterUpdateTypes();
  RegisterAppTypes();
}

void RegisterShell() {
  // Hands over a function pointer; the commands are not registered by this line itself.
  AppFacade::InstallCommands(&RegisterStartupCommands);
  RegisterEngineTypes();
  RegisterShellTypes();
  RegisterShellResources();
}

}  // namespace skiff::shell
