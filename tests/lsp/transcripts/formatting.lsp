# Whole-document formatting: one edit from the start to the line after the last line
# (the document has N line feeds, the edit ends at line N + 1), options from the request.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/unindented.kest","languageId":"kest","version":1,"text":"{{file:fmt/unindented.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/unindented.kest", "diagnostics": []}}
--> {"jsonrpc":"2.0","id":1,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///w/unindented.kest"},"options":{"tabSize":4,"insertSpaces":true}}}
<-- {"jsonrpc":"2.0","id":1,"result":[{"range":{"start":{"line":0,"character":0},"end":{"line":8,"character":0}},"newText":"fn greet(name: String) {\n    println(\"hello {name}\")\n}\n\nfn main() {\n    greet(\"kest\")\n}\n"}]}
# Tabs when insertSpaces is false, written with or without a blank after the colon.
--> {"jsonrpc":"2.0","id":2,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///w/unindented.kest"},"options":{"tabSize":4,"insertSpaces":false}}}
<-- {"jsonrpc":"2.0","id":2,"result":[{"range":{"start":{"line":0,"character":0},"end":{"line":8,"character":0}},"newText":"fn greet(name: String) {\n\tprintln(\"hello {name}\")\n}\n\nfn main() {\n\tgreet(\"kest\")\n}\n"}]}
--> {"jsonrpc":"2.0","id":3,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///w/unindented.kest"},"options":{"tabSize": 4, "insertSpaces": false}}}
<-- {"jsonrpc":"2.0","id":3,"result":[{"range":{"start":{"line":0,"character":0},"end":{"line":8,"character":0}},"newText":"fn greet(name: String) {\n\tprintln(\"hello {name}\")\n}\n\nfn main() {\n\tgreet(\"kest\")\n}\n"}]}
# A blank before the colon, as pretty-printing clients write, is the same false.
--> {"jsonrpc":"2.0","id":4,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///w/unindented.kest"},"options":{"tabSize":2,"insertSpaces" : false}}}
<-- {"jsonrpc":"2.0","id":4,"result":[{"range":{"start":{"line":0,"character":0},"end":{"line":8,"character":0}},"newText":"fn greet(name: String) {\n\tprintln(\"hello {name}\")\n}\n\nfn main() {\n\tgreet(\"kest\")\n}\n"}]}
# true gives spaces; tabSize 2 indents by two.
--> {"jsonrpc":"2.0","id":11,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///w/unindented.kest"},"options":{"tabSize":2,"insertSpaces":true}}}
<-- {"jsonrpc":"2.0","id":11,"result":[{"range":{"start":{"line":0,"character":0},"end":{"line":8,"character":0}},"newText":"fn greet(name: String) {\n  println(\"hello {name}\")\n}\n\nfn main() {\n  greet(\"kest\")\n}\n"}]}
# tabSize 0 or missing keeps four.
--> {"jsonrpc":"2.0","id":5,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///w/unindented.kest"},"options":{"tabSize":0}}}
<-- {"jsonrpc":"2.0","id":5,"result":[{"range":{"start":{"line":0,"character":0},"end":{"line":8,"character":0}},"newText":"fn greet(name: String) {\n    println(\"hello {name}\")\n}\n\nfn main() {\n    greet(\"kest\")\n}\n"}]}
--> {"jsonrpc":"2.0","id":6,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///w/unindented.kest"},"options":{}}}
<-- {"jsonrpc":"2.0","id":6,"result":[{"range":{"start":{"line":0,"character":0},"end":{"line":8,"character":0}},"newText":"fn greet(name: String) {\n    println(\"hello {name}\")\n}\n\nfn main() {\n    greet(\"kest\")\n}\n"}]}
# One line without a final line feed: N is 0, the edit ends at line 1.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/one_line.kest","languageId":"kest","version":1,"text":"{{file:fmt/one_line.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/one_line.kest", "diagnostics": []}}
--> {"jsonrpc":"2.0","id":7,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///w/one_line.kest"},"options":{"tabSize":4,"insertSpaces":true}}}
<-- {"jsonrpc":"2.0","id":7,"result":[{"range":{"start":{"line":0,"character":0},"end":{"line":1,"character":0}},"newText":"fn main() {\n    println(\"one line\")\n}\n"}]}
# A document that is already formatted gets no edit.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/formatted.kest","languageId":"kest","version":1,"text":"{{file:fmt/formatted.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/formatted.kest", "diagnostics": []}}
--> {"jsonrpc":"2.0","id":8,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///w/formatted.kest"},"options":{"tabSize":4,"insertSpaces":true}}}
<-- {"jsonrpc":"2.0","id":8,"result":[]}
# Beginner syntax is not formatted: no edit.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/beginner.kest","languageId":"kest","version":1,"text":"{{file:fmt/beginner.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/beginner.kest", "diagnostics": []}}
--> {"jsonrpc":"2.0","id":9,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///w/beginner.kest"},"options":{"tabSize":4,"insertSpaces":true}}}
<-- {"jsonrpc":"2.0","id":9,"result":[]}
# A document that is not open gets null.
--> {"jsonrpc":"2.0","id":10,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///w/closed.kest"},"options":{"tabSize":4,"insertSpaces":true}}}
<-- {"jsonrpc":"2.0","id":10,"result":null}
# Parentheses that the reading needs stay: a struct literal as a match subject or a loop
# iterable, a JSON object that begins a statement. A call whose interpolated string has no
# parentheses is a call for the analysis, and is printed with them. The result publishes
# the same diagnostics (none) and is formatted already.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/parentheses.kest","languageId":"kest","version":1,"text":"{{file:fmt/parentheses.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/parentheses.kest", "diagnostics": []}}
--> {"jsonrpc":"2.0","id":11,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///w/parentheses.kest"},"options":{"tabSize":4,"insertSpaces":true}}}
<-- {"jsonrpc":"2.0","id":11,"result":[{"range":{"start":{"line":0,"character":0},"end":{"line":43,"character":0}},"newText":"{{file:fmt/parentheses_formatted.kest}}"}]}
--> {"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///w/parentheses.kest","version":2},"contentChanges":[{"text":"{{file:fmt/parentheses_formatted.kest}}"}]}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/parentheses.kest", "diagnostics": []}}
--> {"jsonrpc":"2.0","id":12,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///w/parentheses.kest"},"options":{"tabSize":4,"insertSpaces":true}}}
<-- {"jsonrpc":"2.0","id":12,"result":[]}
