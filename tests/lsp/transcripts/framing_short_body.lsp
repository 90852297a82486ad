# A body cut short by the end of input is still dispatched with what arrived;
# a huge announced length must not make the server allocate it.
raw: Content-Length: 2000000000\r\n\r\n{"jsonrpc":"2.0","id":9,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 9, "result": null}
exit 0
