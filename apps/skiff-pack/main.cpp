// skiff-pack CONTENT OUT: builds a game's content folder into the shipped
// folder (OUT/StreamingAssets) and the update server's folder (OUT/server).
#include <CLI/CLI.hpp>

#include "apps/skiff-pack/ContentPacker.h"
#include "engine/resources/EngineTypes.h"

int main(int argc, char** argv) {
  skiff::pack::PackOptions options;
  CLI::App app{"Builds a Skiff content folder into the shipped folder and the update server's folder."};
  std::string content, out;
  app.add_option("CONTENT", content,
                 "content folder (assets/, lua/, data/, rules.txt, Setting.xml, config.txt, ship.txt)")
      ->required()
      ->check(CLI::ExistingDirectory);
  // Unlike CONTENT, the folder need not exist yet, so no existence check is attached.
  app.add_option("OUT", out, "output folder; its StreamingAssets/ and server/ are rebuilt")->required();
  // Trailing slashes are trimmed once parsing is done, so an address ending in "//" loses both and
  // one made only of slashes becomes empty.
  app.add_option("--server", options.server, "address that replaces ${SERVER} in Setting.xml and config.txt");
  app.add_option("--platform", options.platform, "platform folder of the server's bundles")->capture_default_str();
  app.add_flag("--quiet", options.quiet, "no progress bar");
  // Returns from main on bad arguments or --help, so the lines below run only with a complete
  // command line.
  CLI11_PARSE(app, argc, argv);
  options.content = content;
  options.out = out;
  while (!options.server.empty() && options.server.back() == '/') options.server.pop_back();

  skiff::RegisterEngineTypes();
  // The packer's result is the process exit status.
  return skiff::pack::ContentPacker(std::move(options)).Run();
}
