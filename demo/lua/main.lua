-- The demo game's entry script: the host calls main() once per start-up.
local hello = require "game.hello"

function main()
  print(hello.greeting("Skiff"))
end
