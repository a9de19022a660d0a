-- The smallest game: bench/run.sh h times skiff's cold start to here.
function main()
  Util.Log("Bench: main")
end
