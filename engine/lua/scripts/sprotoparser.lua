-- Schema text -> binary schema (the input of sproto.core.newproto).
-- Pure Lua on LPeg, so it also runs offline to precompile schemas.
--
--   local parser = require "sprotoparser"
--   local bin = parser.parse(text [, chunkname])

local lpeg = require "lpeg"

local P, S, R, C, Ct, Cg, Cc, Cp, Cmt = lpeg.P, lpeg.S, lpeg.R, lpeg.C, lpeg.Ct, lpeg.Cg, lpeg.Cc, lpeg.Cp, lpeg.Cmt
local floor = math.floor
local schar = string.char
local concat = table.concat
local sort = table.sort

local M = {}

---------------------------------------------------------------------------
-- Grammar

local chunkname = "schema"

local function lineof(text, pos)
	local line = 1
	for _ in text:sub(1, pos - 1):gmatch("\n") do
		line = line + 1
	end
	return line
end

local function fail(text, pos, msg)
	error(string.format("sprotoparser: %s:%d: %s", chunkname, lineof(text, pos), msg), 0)
end

-- Matches `patt` or stops the parse with "<what> expected".
local function expect(patt, what)
	return patt + Cmt(P(true), function(text, pos)
		local near = text:sub(pos, pos + 9):gsub("%s+", " ")
		fail(text, pos, what .. " expected near '" .. near .. "'")
	end)
end

local comment = P"#" * (1 - P"\n")^0
local blank = (S" \t\r\n" + comment)^0
local alpha = R("az", "AZ") + P"_"
local alnum = alpha + R"09"
local name = C(alpha * alnum^0)
local dotted = C(alpha * alnum^0 * (P"." * alpha * alnum^0)^0)
local number = R"09"^1 / tonumber
local function keyword(w) return P(w) * -alnum end

local function tok(patt) return patt * blank end

local field = Ct(
	Cg(Cc"field", "kind") * Cg(Cp(), "pos") *
	Cg(tok(name), "name") *
	Cg(tok(expect(number, "tag")), "tag") *
	tok(expect(P":", "':'")) *
	Cg(tok(C(P"*")) / function() return true end, "array")^-1 *
	Cg(tok(expect(dotted, "type name")), "typename") *
	(tok(P"(") * Cg(tok(C(alnum^0)), "extra") * tok(expect(P")", "')'")))^-1
)

local struct = P{
	"typedef",
	typedef = Ct(
		Cg(Cc"type", "kind") * Cg(Cp(), "pos") *
		P"." * Cg(tok(expect(name, "type name")), "name") *
		lpeg.V"body"
	),
	body = tok(expect(P"{", "'{'")) *
		Cg(Ct((lpeg.V"typedef" + field)^0), "items") *
		tok(expect(P"}", "'}'")),
}

-- An inline protocol part: a struct body without a name.
local body = tok(P"{") * Cg(Ct((struct + field)^0), "items") * tok(expect(P"}", "'}'"))

local protocol = Ct(
	Cg(Cc"protocol", "kind") * Cg(Cp(), "pos") *
	Cg(tok(name), "name") *
	Cg(tok(expect(number, "tag")), "tag") *
	tok(expect(P"{", "'{'")) *
	Cg(Ct((
		Ct(Cg(Cp(), "pos") *
			Cg(tok(C(keyword"request" + keyword"response")), "which") *
			(Cg(Ct(body), "inline") + Cg(tok(expect(dotted, "type name")), "typename")))
	)^0), "parts") *
	tok(expect(P"}", "'}'"))
)

local schema = blank * Ct((struct + protocol)^0) * expect(P(-1), "type or protocol")

---------------------------------------------------------------------------
-- Checking and resolving

local BUILTIN = { integer = 0, boolean = 1, string = 2, binary = 2, double = 3 }
local MAX_TAG = 0x7FFFFFFF

-- Flattens nested type definitions into `types` under their full names.
local function collect(text, pos, items, fullname, types, order)
	local t = { name = fullname, fields = {} }
	if types[fullname] then
		fail(text, pos, "redefined type " .. fullname)
	end
	types[fullname] = t
	order[#order + 1] = fullname
	local tags, names = {}, {}
	for _, item in ipairs(items) do
		if item.kind == "type" then
			collect(text, item.pos, item.items, fullname .. "." .. item.name, types, order)
		else
			if item.tag > MAX_TAG then
				fail(text, item.pos, string.format("tag %s too large in type %s", item.tag, fullname))
			end
			if tags[item.tag] then
				fail(text, item.pos, string.format("redefined tag %d in type %s", item.tag, fullname))
			end
			if names[item.name] then
				fail(text, item.pos, string.format("redefined field %s in type %s", item.name, fullname))
			end
			tags[item.tag] = true
			names[item.name] = true
			t.fields[#t.fields + 1] = item
		end
	end
	return t
end

-- Finds a type name from the scope `fullname`, innermost first.
local function lookup(types, fullname, ref)
	local scope = fullname
	while scope do
		local candidate = scope .. "." .. ref
		if types[candidate] then return candidate end
		scope = scope:match("^(.*)%.[^.]*$")
	end
	if types[ref] then return ref end
end

local function resolve_field(text, types, owner, f)
	local where = owner.name .. "." .. f.name
	local b = BUILTIN[f.typename]
	f.array = f.array or false
	if b then
		f.buildin = b
		if f.typename == "binary" then f.type = 1 end
		if f.extra then
			if f.typename ~= "integer" or not f.extra:match("^%d+$") then
				fail(text, f.pos, "only integer(n) takes digits: " .. where)
			end
			local n = tonumber(f.extra)
			if n > 18 then fail(text, f.pos, "too many decimal digits: " .. where) end
			if n > 0 then f.type = n end
		end
		return
	end
	local full = lookup(types, owner.name, f.typename)
	if not full then
		fail(text, f.pos, "undefined type " .. f.typename .. " in " .. where)
	end
	f.ref = full
	if f.extra == nil then return end
	if not f.array then
		fail(text, f.pos, "only arrays take a key: " .. where)
	end
	local inner = types[full]
	if f.extra == "" then
		if #inner.fields ~= 2 then
			fail(text, f.pos, "map type " .. full .. " needs exactly two fields: " .. where)
		end
		f.map = true
		return
	end
	for _, k in ipairs(inner.fields) do
		if k.name == f.extra then
			if k.array or not BUILTIN[k.typename] then
				fail(text, f.pos, "key " .. f.extra .. " must be a built-in type: " .. where)
			end
			f.key = k.tag
			return
		end
	end
	fail(text, f.pos, "key " .. f.extra .. " is not a field of " .. full .. ": " .. where)
end

---------------------------------------------------------------------------
-- Encoding (the wire format, enough for the schema's own types)

local function u16(n)
	return schar(n % 256, floor(n / 256) % 256)
end

local function u32(n)
	return schar(n % 256, floor(n / 256) % 256, floor(n / 65536) % 256, floor(n / 16777216) % 256)
end

-- `fields`: { {tag, value}, ... } in ascending tag order; a value is a
-- non-negative integer, true, a string or a list of encoded structs.
local function encode_struct(fields)
	local header, data = {}, {}
	local last = -1
	for _, f in ipairs(fields) do
		local tag, v = f[1], f[2]
		local gap = tag - last - 1
		while gap > 0 do
			local k = gap > 32768 and 32768 or gap
			header[#header + 1] = u16(2 * k - 1)
			gap = gap - k
		end
		local kind = type(v)
		if kind == "boolean" then
			header[#header + 1] = u16(v and 4 or 2)
		elseif kind == "number" then
			if v <= 0x7FFE then
				header[#header + 1] = u16((v + 1) * 2)
			elseif v <= 0x7FFFFFFF then
				header[#header + 1] = u16(0)
				data[#data + 1] = u32(4) .. u32(v)
			else
				header[#header + 1] = u16(0)
				data[#data + 1] = u32(8) .. u32(v % 4294967296) .. u32(floor(v / 4294967296))
			end
		elseif kind == "string" then
			header[#header + 1] = u16(0)
			data[#data + 1] = u32(#v) .. v
		else
			local parts = {}
			for i, s in ipairs(v) do parts[i] = u32(#s) .. s end
			local payload = concat(parts)
			header[#header + 1] = u16(0)
			data[#data + 1] = u32(#payload) .. payload
		end
		last = tag
	end
	return u16(#header) .. concat(header) .. concat(data)
end

local function encode_field(f, index)
	local e = { { 0, f.name } }
	if f.buildin then e[#e + 1] = { 1, f.buildin } end
	if f.ref then
		e[#e + 1] = { 2, index[f.ref] }
	elseif f.type then
		e[#e + 1] = { 2, f.type }
	end
	e[#e + 1] = { 3, f.tag }
	if f.array then e[#e + 1] = { 4, true } end
	if f.key then e[#e + 1] = { 5, f.key } end
	if f.map then e[#e + 1] = { 6, true } end
	return encode_struct(e)
end

local function encode_type(t, index)
	local fields = {}
	for i, f in ipairs(t.fields) do fields[i] = f end
	sort(fields, function(a, b) return a.tag < b.tag end)
	local encoded = {}
	for i, f in ipairs(fields) do encoded[i] = encode_field(f, index) end
	return encode_struct { { 0, t.name }, { 1, encoded } }
end

local function encode_protocol(p, index)
	local e = { { 0, p.name }, { 1, p.tag } }
	if p.request then e[#e + 1] = { 2, index[p.request] } end
	if p.response then e[#e + 1] = { 3, index[p.response] } end
	if p.confirm then e[#e + 1] = { 4, true } end
	return encode_struct(e)
end

---------------------------------------------------------------------------

function M.parse(text, name)
	assert(type(text) == "string", "sprotoparser: schema text expected")
	chunkname = name or "schema"
	local items = schema:match(text)
	local types, order, protocols = {}, {}, {}
	local pnames, ptags = {}, {}
	for _, item in ipairs(items) do
		if item.kind == "type" then
			collect(text, item.pos, item.items, item.name, types, order)
		end
	end
	for _, item in ipairs(items) do
		if item.kind == "protocol" then
			if item.tag > MAX_TAG then fail(text, item.pos, "tag too large in protocol " .. item.name) end
			if pnames[item.name] then fail(text, item.pos, "redefined protocol " .. item.name) end
			if ptags[item.tag] then
				fail(text, item.pos, string.format("redefined protocol tag %d at %s", item.tag, item.name))
			end
			pnames[item.name], ptags[item.tag] = true, true
			local p = { name = item.name, tag = item.tag, pos = item.pos }
			for _, part in ipairs(item.parts) do
				if p[part.which] ~= nil or (part.which == "response" and p.confirm) then
					fail(text, part.pos, "redefined " .. part.which .. " in protocol " .. item.name)
				end
				if part.inline then
					local full = item.name .. "." .. part.which
					collect(text, part.pos, part.inline.items, full, types, order)
					p[part.which] = full
				elseif part.typename == "nil" then
					if part.which == "response" then p.confirm = true end
					if part.which == "request" then p.request = false end
				else
					local full = lookup(types, item.name, part.typename)
					if not full then
						fail(text, part.pos, "undefined type " .. part.typename .. " in protocol " .. item.name)
					end
					p[part.which] = full
				end
			end
			if p.request == false then p.request = nil end
			protocols[#protocols + 1] = p
		end
	end
	for _, tname in ipairs(order) do
		local t = types[tname]
		for _, f in ipairs(t.fields) do
			resolve_field(text, types, t, f)
		end
	end
	sort(order)
	local index = {}
	for i, tname in ipairs(order) do index[tname] = i - 1 end
	local encoded_types = {}
	for i, tname in ipairs(order) do encoded_types[i] = encode_type(types[tname], index) end
	local group = { { 0, encoded_types } }
	if #protocols > 0 then
		sort(protocols, function(a, b) return a.tag < b.tag end)
		local encoded = {}
		for i, p in ipairs(protocols) do encoded[i] = encode_protocol(p, index) end
		group[2] = { 1, encoded }
	end
	return encode_struct(group)
end

return M
