-- The cloud file store's tree: folders and files of a profile within its institution. The files'
-- bytes are kept outside the database by the files API (lib/routes/files.mjs), named by their
-- SHA-256 digest. A user reads and changes only the rows of its own profiles, and only within the
-- institution of that profile; the page reads them through the table API, the files API writes
-- them as the signed-in user, so these rules decide for both.

create table public.rq_folders (
  id uuid primary key default gen_random_uuid(),
  institution_id uuid not null references public.rq_institutions (id),
  user_id uuid not null references public.rq_users (id) on delete cascade,
  scope text not null default 'personal',
  name text not null,
  parent_id uuid,
  created_at timestamptz not null default date_trunc('milliseconds', now()),
  updated_at timestamptz not null default date_trunc('milliseconds', now()),
  unique (id, user_id, institution_id),
  -- A folder lies in a folder of the same owner and institution: deleting a folder takes its
  -- whole subtree, and the cascade (which row rules do not filter) can then reach no one else's.
  foreign key (parent_id, user_id, institution_id)
    references public.rq_folders (id, user_id, institution_id) on delete cascade
);

create index rq_folders_owner on public.rq_folders (user_id, institution_id, parent_id);

create table public.rq_files (
  id uuid primary key default gen_random_uuid(),
  institution_id uuid not null references public.rq_institutions (id),
  created_by uuid not null references public.rq_users (id) on delete cascade,
  category text not null default 'personal',
  folder_id uuid,
  name text not null,
  -- Lower-case hexadecimal digest of the content; rows written by other tools may lack it.
  sha256 text,
  size bigint not null default 0,
  mime_type text not null default 'application/octet-stream',
  created_at timestamptz not null default date_trunc('milliseconds', now()),
  updated_at timestamptz not null default date_trunc('milliseconds', now()),
  foreign key (folder_id, created_by, institution_id)
    references public.rq_folders (id, user_id, institution_id) on delete cascade
);

create index rq_files_owner on public.rq_files (created_by, institution_id, folder_id);

alter table public.rq_folders enable row level security;
alter table public.rq_files enable row level security;

grant select on public.rq_folders, public.rq_files to anon;
grant select, insert, update, delete on public.rq_folders, public.rq_files to authenticated;

create policy "owners read their folders" on public.rq_folders
  for select to authenticated
  using (public.owns_teacher_row(user_id, institution_id));

create policy "owners add their folders" on public.rq_folders
  for insert to authenticated
  with check (public.owns_teacher_row(user_id, institution_id));

create policy "owners change their folders" on public.rq_folders
  for update to authenticated
  using (public.owns_teacher_row(user_id, institution_id))
  with check (public.owns_teacher_row(user_id, institution_id));

create policy "owners remove their folders" on public.rq_folders
  for delete to authenticated
  using (public.owns_teacher_row(user_id, institution_id));

create policy "owners read their files" on public.rq_files
  for select to authenticated
  using (public.owns_teacher_row(created_by, institution_id));

create policy "owners add their files" on public.rq_files
  for insert to authenticated
  with check (public.owns_teacher_row(created_by, institution_id));

create policy "owners change their files" on public.rq_files
  for update to authenticated
  using (public.owns_teacher_row(created_by, institution_id))
  with check (public.owns_teacher_row(created_by, institution_id));

create policy "owners remove their files" on public.rq_files
  for delete to authenticated
  using (public.owns_teacher_row(created_by, institution_id));
