-- Item table, shipped as a data file of the update.
return {
  {id = 1, name = "Oar", price = 10},
  {id = 2, name = "Sail", price = 25},
}
