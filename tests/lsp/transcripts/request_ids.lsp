# Only integer ids are read; anything else is answered with -1.
--> {"jsonrpc":"2.0","id":"7","method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": -1, "result": null}
--> {"jsonrpc":"2.0","id":null,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": -1, "result": null}
--> {"jsonrpc":"2.0","method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": -1, "result": null}
# Beyond 32 bits: no usable id, and the server must not fail on it.
--> {"jsonrpc":"2.0","id":99999999999,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": -1, "result": null}
--> {"jsonrpc":"2.0","id":-3,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": -3, "result": null}
# Key order as Neovim writes it, and a fraction: the digits before the point count.
--> {"id":8.5,"params":{},"method":"shutdown","jsonrpc":"2.0"}
<-- {"jsonrpc": "2.0", "id": 8, "result": null}
--> {"jsonrpc":"2.0","id":2147483647,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 2147483647, "result": null}
