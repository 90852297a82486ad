-- Rename across a project with the README's set-up and Neovim's own command: the
-- project root holds .git, the file opened first lies one folder below it, and the
-- declaring file (saved with a byte-order mark) lies one folder up. After
-- `vim.lsp.buf.rename` and `:wall`, the files are read back from disk.
local server = os.getenv('KEST_LSP_BIN')
local dir = os.getenv('KEST_TEST_DIR')
vim.lsp.set_log_level(os.getenv('KEST_NVIM_LOG') or 'warn')
local WAIT_MS = 20000

local function wait_for(what, condition)
  if not vim.wait(WAIT_MS, condition, 10) then error('timed out waiting for ' .. what) end
end

local function read(path)
  local f = assert(io.open(path, 'rb'))
  local text = f:read('*a')
  f:close()
  return text
end

-- The README's set-up, with the server's path in place of 'kest-lsp'.
local function kest_root(file)
  local dir = vim.fn.fnamemodify(file, ':p:h')
  local git = vim.fn.finddir('.git', dir .. ';')
  if git ~= '' then return vim.fn.fnamemodify(git, ':p:h:h') end
  git = vim.fn.findfile('.git', dir .. ';')
  if git ~= '' then return vim.fn.fnamemodify(git, ':p:h') end
  return dir
end
local kest_clients = {}
vim.cmd([[autocmd BufRead,BufNewFile *.kest setfiletype kest]])
vim.api.nvim_create_autocmd('FileType', {
  pattern = 'kest',
  callback = function(args)
    local root = kest_root(vim.api.nvim_buf_get_name(args.buf))
    local id = kest_clients[root]
    if not id or vim.lsp.client_is_stopped(id) then
      id = vim.lsp.start_client({ name = 'kest-lsp', cmd = { server }, root_dir = root,
                                  flags = { debounce_text_changes = 0 } })
      kest_clients[root] = id
    end
    if id then vim.lsp.buf_attach_client(args.buf, id) end
  end,
})

local function main()
  vim.fn.mkdir(dir .. '/.git', 'p')
  vim.fn.mkdir(dir .. '/app', 'p')
  assert(os.rename(dir .. '/main.kest', dir .. '/app/main.kest'))
  local rooms_before = read(dir .. '/rooms.kest')

  vim.cmd('edit ' .. vim.fn.fnameescape(dir .. '/app/main.kest'))
  local id = kest_clients[vim.fn.fnamemodify(dir, ':p:h')]
  if not id then error('no client rooted at the project: ' .. vim.inspect(kest_clients)) end
  local client = vim.lsp.get_client_by_id(id)
  wait_for('initialize', function() return client.initialized end)

  -- The cursor on `area` in `println(area(c.radius))`.
  vim.api.nvim_win_set_cursor(0, { 6, 12 })
  vim.lsp.buf.rename('surface')
  wait_for('the rename to reach the declaring file', function()
    local buf = vim.fn.bufnr(dir .. '/geometry.kest')
    return buf ~= -1 and vim.api.nvim_buf_get_lines(buf, 0, 1, false)[1] == 'pub fn surface(r: f32) -> f32 {'
  end)
  vim.cmd('silent wall')

  local geometry = read(dir .. '/geometry.kest')
  if geometry:sub(1, 32) ~= '\239\187\191pub fn surface(r: f32) -> f32' then
    error('geometry.kest starts with ' .. vim.inspect(geometry:sub(1, 40)))
  end
  local main_text = read(dir .. '/app/main.kest')
  local want_main = 'use geometry::{surface, make_circle}\n\nfn main() {\n    let c = make_circle(2.0)\n' ..
                    '    println("{surface(1.0)} {c.radius}")\n    println(surface(c.radius))\n}\n'
  if main_text ~= want_main then error('main.kest holds ' .. vim.inspect(main_text)) end
  local report = read(dir .. '/report.kest')
  if not report:find('use geometry::{surface}', 1, true) or not report:find('let area = 3.0', 1, true) then
    error('report.kest holds ' .. vim.inspect(report))
  end
  if read(dir .. '/rooms.kest') ~= rooms_before then error('rooms.kest was changed') end

  client.stop()
end

local ok, err = pcall(main)
if not ok then
  io.stderr:write('FAIL: ' .. tostring(err) .. '\n')
  vim.cmd('cquit 1')
end
vim.cmd('qall!')
