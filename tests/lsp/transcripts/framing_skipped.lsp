# A header the reader cannot use costs only its own message: the reader passes
# over its lines and its body up to the next length header, and goes on.
# The name of a header is read in any letter case.
raw: content-length: 44\r\n\r\n{"jsonrpc":"2.0","id":1,"method":"shutdown"}\r\n
<-- {"jsonrpc": "2.0", "id": 1, "result": null}
# Length 0 reads no body.
raw: Content-Length: 0\r\n\r\n
# Empty, not a number, negative, beyond 32 bits: each of these messages is lost.
raw: Content-Length:\r\n\r\n{"jsonrpc":"2.0","id":2,"method":"shutdown"}\r\n
raw: Content-Length: abc\r\n\r\n{"jsonrpc":"2.0","id":3,"method":"shutdown"}\r\n
raw: Content-Length: -44\r\n\r\n{"jsonrpc":"2.0","id":4,"method":"shutdown"}\r\n
raw: Content-Length: 4294967340\r\n\r\n{"jsonrpc":"2.0","id":5,"method":"shutdown"}\r\n
raw: Content-Length: 99999999999999999999999\r\n\r\n{"jsonrpc":"2.0","id":6,"method":"shutdown"}\r\n
# Binary bytes between messages are passed over.
raw: \x00\x01\xff\xfe garbage\r\n\r\n
--> {"jsonrpc":"2.0","id":7,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 7, "result": null}
exit 0
