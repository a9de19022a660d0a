local hello = {}

function hello.greeting(name)
  return "Hello from " .. name .. "'s scripts"
end

return hello
