return {
  { id = 1, name = "Rope" },
  { id = 2, name = "Oar" },
}
