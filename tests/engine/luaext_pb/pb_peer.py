"""The reference side of the pb module tests: Debian's python3-protobuf.

pb_peer.py PYOUT CASES
  PYOUT  folder with the *_pb2.py modules protoc generated
  CASES  folder of cases; for each case N:
    N.type     full message name ("p3.Everything")
    N.lua.bin  bytes the Lua side encoded (optional): parsed, then written
               back as N.view.lua (the message as a Lua table constructor,
               in the pb module's mapping) and N.re.bin (re-serialized)
    N.json     the message in protobuf JSON (optional): written as N.json.bin
"""
import glob
import importlib
import math
import os
import sys

sys.path.insert(0, sys.argv[1])
for path in glob.glob(os.path.join(sys.argv[1], "*_pb2.py")):
    importlib.import_module(os.path.basename(path)[:-3])

from google.protobuf import descriptor, descriptor_pool, json_format, message_factory  # noqa: E402

FD = descriptor.FieldDescriptor


def message_class(name):
    desc = descriptor_pool.Default().FindMessageTypeByName(name)
    if hasattr(message_factory, "GetMessageClass"):
        return message_factory.GetMessageClass(desc)
    return message_factory.MessageFactory(descriptor_pool.Default()).GetPrototype(desc)


def lua_string(data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    out = []
    for b in data:
        c = chr(b)
        if c in '"\\' or b < 32 or b > 126:
            out.append("\\%d" % b)
        else:
            out.append(c)
    return '"' + "".join(out) + '"'


def lua_number(v):
    if isinstance(v, float):
        if math.isnan(v):
            return "(0/0)"
        if math.isinf(v):
            return "math.huge" if v > 0 else "-math.huge"
        return repr(v)
    return str(v)


def lua_value(fd, v):
    if fd.type in (FD.TYPE_MESSAGE, FD.TYPE_GROUP):
        return lua_message(v)
    if fd.type == FD.TYPE_ENUM:
        value = fd.enum_type.values_by_number.get(v)
        return lua_string(value.name) if value else str(v)
    if fd.type == FD.TYPE_BOOL:
        return "true" if v else "false"
    if fd.type in (FD.TYPE_STRING, FD.TYPE_BYTES):
        return lua_string(v)
    return lua_number(v)


def lua_message(msg):
    parts = []
    for fd, value in msg.ListFields():
        if fd.message_type is not None and fd.message_type.GetOptions().map_entry:
            kf = fd.message_type.fields_by_name["key"]
            vf = fd.message_type.fields_by_name["value"]
            items = ["[%s] = %s" % (lua_value(kf, k), lua_value(vf, value[k])) for k in value]
            text = "{" + ", ".join(items) + "}"
        elif fd.label == FD.LABEL_REPEATED:
            text = "{" + ", ".join(lua_value(fd, v) for v in value) + "}"
        else:
            text = lua_value(fd, value)
        parts.append("[%s] = %s" % (lua_string(fd.name), text))
        if fd.containing_oneof is not None:
            parts.append("[%s] = %s" % (lua_string(fd.containing_oneof.name), lua_string(fd.name)))
    return "{" + ", ".join(parts) + "}"


def main():
    cases = sys.argv[2]
    for type_path in sorted(glob.glob(os.path.join(cases, "*.type"))):
        stem = type_path[:-5]
        cls = message_class(open(type_path).read().strip())
        if os.path.exists(stem + ".lua.bin"):
            msg = cls()
            msg.ParseFromString(open(stem + ".lua.bin", "rb").read())
            with open(stem + ".view.lua", "w") as f:
                f.write("return " + lua_message(msg) + "\n")
            with open(stem + ".re.bin", "wb") as f:
                f.write(msg.SerializeToString())
        if os.path.exists(stem + ".json"):
            msg = json_format.Parse(open(stem + ".json").read(), cls())
            with open(stem + ".json.bin", "wb") as f:
                f.write(msg.SerializeToString())


main()
