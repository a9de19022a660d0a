-- Object API over sproto.core: schemas, encode/decode, 0-packed messages and
-- RPC hosts with request/response sessions.
--
--   local sproto = require "sproto"
--   local sp = sproto.parse(text)                 -- or sproto.new(binary)
--   local bin = sp:encode("Person", t); sp:decode("Person", bin)
--   local server = sp:host "package"
--   local request = server:attach(sp)             -- sends requests described by sp
--   local msg = request("login", args, session)   -- packed header + body
--   local kind, ... = server:dispatch(msg)        -- "REQUEST"/"RESPONSE", ...

local core = require "sproto.core"

local error, type, setmetatable, tostring = error, type, setmetatable, tostring

local sproto = {}
local host = {}

local sproto_mt = { __index = sproto }
local host_mt = { __index = host }

-- Frees the C schema with the Lua object. Tables get no __gc under Lua 5.1,
-- so a proxy userdata carries the finaliser there.
local function attach_gc(self, cobj)
	if newproxy then
		local proxy = newproxy(true)
		getmetatable(proxy).__gc = function() core.deleteproto(cobj) end
		self.__gc_proxy = proxy
	else
		setmetatable(self, { __index = sproto, __gc = function() core.deleteproto(cobj) end })
	end
end

-- A schema object over a C schema it does not own (from core.loadproto).
function sproto.sharenew(cobj)
	local self = {
		__cobj = cobj,
		__tcache = {},
		__pcache = {},
	}
	return setmetatable(self, sproto_mt)
end

function sproto.new(bin)
	local cobj = core.newproto(bin)
	local self = sproto.sharenew(cobj)
	attach_gc(self, cobj)
	return self
end

function sproto.parse(text)
	local parser = require "sprotoparser"
	return sproto.new(parser.parse(text))
end

local function querytype(self, typename)
	local st = self.__tcache[typename]
	if st == nil then
		st = core.querytype(self.__cobj, typename)
		if st == nil then
			error("sproto: unknown type " .. tostring(typename), 3)
		end
		self.__tcache[typename] = st
	end
	return st
end

-- { name, tag, request, response, confirm } or nil; by name or tag.
local function queryproto(self, key)
	local p = self.__pcache[key]
	if p == nil then
		local a, request, response = core.protocol(self.__cobj, key)
		if a == nil then return nil end
		local name, tag
		if type(key) == "number" then
			name, tag = a, key
		else
			name, tag = key, a
		end
		p = {
			name = name,
			tag = tag,
			request = request,
			response = response ~= true and response or nil,
			confirm = response == true,
		}
		self.__pcache[name] = p
		self.__pcache[tag] = p
	end
	return p
end

local function checkproto(self, key)
	local p = queryproto(self, key)
	if p == nil then
		error("sproto: unknown protocol " .. tostring(key), 3)
	end
	return p
end

function sproto:exist_type(typename)
	if self.__tcache[typename] then return true end
	return core.querytype(self.__cobj, typename) ~= nil
end

function sproto:exist_proto(key)
	return queryproto(self, key) ~= nil
end

function sproto:queryproto(key)
	return queryproto(self, key)
end

function sproto:encode(typename, tbl)
	return core.encode(querytype(self, typename), tbl)
end

-- decode(typename, blob [, size]): the table and the bytes it used.
function sproto:decode(typename, ...)
	return core.decode(querytype(self, typename), ...)
end

function sproto:pencode(typename, tbl)
	return core.pack(core.encode(querytype(self, typename), tbl))
end

function sproto:pdecode(typename, ...)
	return core.decode(querytype(self, typename), core.unpack(...))
end

-- A table of the type's zero values; with "REQUEST"/"RESPONSE", of the named
-- protocol's request or response type (nil when it has none).
function sproto:default(typename, kind)
	if kind == nil then
		return core.default(querytype(self, typename))
	end
	local p = checkproto(self, typename)
	local st
	if kind == "REQUEST" then
		st = p.request
	elseif kind == "RESPONSE" then
		st = p.response
	else
		error("sproto: default kind must be REQUEST or RESPONSE", 2)
	end
	return st and core.default(st) or nil
end

function sproto:request_encode(pname, tbl)
	local p = checkproto(self, pname)
	if p.request then
		return core.encode(p.request, tbl or {}), p.tag
	end
	return "", p.tag
end

function sproto:response_encode(pname, tbl)
	local p = checkproto(self, pname)
	if p.response then
		return core.encode(p.response, tbl or {})
	end
	return ""
end

-- Returns the decoded request (nil without a request type) and the protocol name.
function sproto:request_decode(pname, ...)
	local p = checkproto(self, pname)
	if p.request then
		return (core.decode(p.request, ...)), p.name
	end
	return nil, p.name
end

function sproto:response_decode(pname, ...)
	local p = checkproto(self, pname)
	if p.response then
		return (core.decode(p.response, ...))
	end
	return nil
end

---------------------------------------------------------------------------
-- RPC. A message is the encoded package header (type = protocol tag for a
-- request, session, ud) followed directly by the encoded body, 0-packed as
-- one buffer. Responses carry no `type`.

function sproto:host(packagename)
	packagename = packagename or "package"
	local package = core.querytype(self.__cobj, packagename)
	if package == nil then
		error("sproto: unknown package type " .. tostring(packagename), 2)
	end
	local obj = {
		__proto = self,
		__package = package,
		__session = {},
	}
	return setmetatable(obj, host_mt)
end

local function body(st, bin, offset)
	if st == nil then return nil end
	if #bin <= offset then
		error("sproto: message has no body", 3)
	end
	return (core.decode(st, bin:sub(offset + 1)))
end

local function responder(self, response, session)
	return function(args, ud)
		local header = core.encode(self.__package, { session = session, ud = ud })
		if response then
			return core.pack(header .. core.encode(response, args or {}))
		end
		return core.pack(header)
	end
end

-- dispatch(blob [, size]):
--   "REQUEST", name, args, respond (nil without a session), ud
--   "RESPONSE", session, args, ud
function host:dispatch(...)
	local bin = core.unpack(...)
	local header, size = core.decode(self.__package, bin)
	if header.type then
		local p = queryproto(self.__proto, header.type)
		if p == nil then
			error("sproto: unknown protocol tag " .. tostring(header.type), 2)
		end
		local args = body(p.request, bin, size)
		if header.session then
			return "REQUEST", p.name, args, responder(self, p.response, header.session), header.ud
		end
		return "REQUEST", p.name, args, nil, header.ud
	end
	local session = header.session
	if session == nil then
		error("sproto: response without a session", 2)
	end
	local response = self.__session[session]
	if response == nil then
		error("sproto: unknown session " .. tostring(session), 2)
	end
	self.__session[session] = nil
	if response == true then
		return "RESPONSE", session, nil, header.ud
	end
	return "RESPONSE", session, body(response, bin, size), header.ud
end

-- Returns request(name, args, session, ud) for the protocols of `sp`; a
-- session marks a reply as expected and is remembered until it arrives.
function host:attach(sp)
	return function(name, args, session, ud)
		local p = checkproto(sp, name)
		local header = core.encode(self.__package, { type = p.tag, session = session, ud = ud })
		if session ~= nil then
			self.__session[session] = p.response or true
		end
		if p.request then
			return core.pack(header .. core.encode(p.request, args or {}))
		end
		return core.pack(header)
	end
end

return sproto
