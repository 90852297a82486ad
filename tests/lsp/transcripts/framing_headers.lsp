# Header lines: bare line feeds, several blanks or none after the colon, a
# Content-Type header, and two length headers (the last one counts).
raw: Content-Length: 44\n\n{"jsonrpc":"2.0","id":1,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 1, "result": null}
raw: Content-Length:44\r\n\r\n{"jsonrpc":"2.0","id":2,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 2, "result": null}
raw: Content-Length:    44\r\n\r\n{"jsonrpc":"2.0","id":3,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 3, "result": null}
raw: Content-Length: 44\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n{"jsonrpc":"2.0","id":4,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 4, "result": null}
raw: Content-Length: 3\r\nContent-Length: 44\r\n\r\n{"jsonrpc":"2.0","id":5,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 5, "result": null}
# Text after the digits is ignored.
raw: Content-Length: 44 bytes\r\n\r\n{"jsonrpc":"2.0","id":6,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 6, "result": null}
