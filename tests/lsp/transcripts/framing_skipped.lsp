# Messages without a usable length are skipped: nothing is dispatched, the
# bytes that follow are read as header lines, and the loop goes on. Each
# skipped body here ends with a line feed, so that it is one ignored line.
# A length header in lower case is not a length header.
raw: content-length: 44\r\n\r\n{"jsonrpc":"2.0","id":1,"method":"shutdown"}\r\n
# Length 0 reads no body.
raw: Content-Length: 0\r\n\r\n
# Empty, not a number, negative, beyond 32 bits.
raw: Content-Length:\r\n\r\n{"jsonrpc":"2.0","id":2,"method":"shutdown"}\r\n
raw: Content-Length: abc\r\n\r\n{"jsonrpc":"2.0","id":3,"method":"shutdown"}\r\n
raw: Content-Length: -44\r\n\r\n{"jsonrpc":"2.0","id":4,"method":"shutdown"}\r\n
raw: Content-Length: 4294967340\r\n\r\n{"jsonrpc":"2.0","id":5,"method":"shutdown"}\r\n
raw: Content-Length: 99999999999999999999999\r\n\r\n{"jsonrpc":"2.0","id":6,"method":"shutdown"}\r\n
# Binary bytes between messages are ignored header lines.
raw: \x00\x01\xff\xfe garbage\r\n\r\n
--> {"jsonrpc":"2.0","id":7,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 7, "result": null}
exit 0
