# The input ends inside a header block, with no length seen: nothing is dispatched.
--> {"jsonrpc":"2.0","id":1,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 1, "result": null}
raw: Content-Type: application/vscode-jsonrpc\r\nX-Other: 1
exit 0
