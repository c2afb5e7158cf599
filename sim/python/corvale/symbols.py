"""Variables and functions of the image by name, their values typed by the ELF's symbol size or
by the type given."""

import struct

# Value types of symbol() and call(returns=): struct formats, little-endian as the chip.
TYPES = {
    "u8": "<B",
    "i8": "<b",
    "bool": "<?",
    "u16": "<H",
    "i16": "<h",
    "u32": "<I",
    "i32": "<i",
    "u64": "<Q",
    "i64": "<q",
    "f32": "<f",
    "f64": "<d",
}
TYPE_BY_SIZE = {1: "u8", 2: "u16", 4: "u32", 8: "u64"}



class Symbol:
    """A variable or function of the image. `value` reads and writes it as `type`: by default an
    unsigned integer of the symbol's size (1, 2, 4 or 8 bytes), else its bytes."""

    def __init__(self, board, name, address, size, function, type=None):
        self._board = board
        self.name = name
        self.address = address
        self.size = size
        self.function = function
        if type is None:
            type = "bytes" if function else TYPE_BY_SIZE.get(size, "bytes" if size else None)
        elif type not in TYPES and type not in ("bytes", "str"):
            raise ValueError(f"unknown type {type!r}: one of {', '.join(TYPES)}, bytes, str")
        if type in TYPES and size and struct.calcsize(TYPES[type]) > size:
            raise ValueError(f"{name} is {size} bytes: too small for {type}")
        self.type = type

    def __repr__(self):
        return f"<corvale.Symbol {self.name} at 0x{self.address:08x}, {self.size} bytes, {self.type}>"

    def _length(self):
        if self.type is None:
            raise ValueError(f"the ELF gives no size for {self.name}: give a type, e.g. "
                             f"board.symbol({self.name!r}, 'u32')")
        return struct.calcsize(TYPES[self.type]) if self.type in TYPES else self.size

    @property
    def bytes(self) -> bytes:
        return self._board.read_memory(self.address, self._length())

    @property
    def value(self):
        data = self.bytes
        if self.type == "bytes":
            return data
        if self.type == "str":
            return data.split(b"\0", 1)[0].decode("latin-1")
        return struct.unpack(TYPES[self.type], data)[0]

    @value.setter
    def value(self, value):
        length = self._length()
        if self.type == "bytes":
            data = bytes(value)
            if len(data) != length:
                raise ValueError(f"{self.name} holds {length} bytes, got {len(data)}")
        elif self.type == "str":
            data = value.encode("latin-1") + b"\0"
            if len(data) > length:
                raise ValueError(f"{self.name} holds {length} bytes: {value!r} and its NUL do not fit")
        else:
            try:
                data = struct.pack(TYPES[self.type], value)
            except struct.error:
                raise ValueError(f"{value!r} does not fit {self.type}") from None
        self._board.write_memory(self.address, data)
