-- The board's notes. A teacher reads and writes only the notes of its own profiles, and only
-- within the institution of that profile.

create table public.assistant_notes (
  id uuid primary key default gen_random_uuid(),
  institution_id uuid not null references public.rq_institutions (id),
  teacher_id uuid not null references public.rq_users (id) on delete cascade,
  title text not null default '',
  note text not null default '',
  content_json jsonb,
  editor_mode text not null default 'richtext',
  plain_font text not null default 'default',
  audio_url text,
  duration_ms integer not null default 0,
  is_task boolean not null default false,
  is_event boolean not null default false,
  is_important boolean not null default false,
  event_date timestamptz,
  folder_id uuid,
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);

create index assistant_notes_teacher_id on public.assistant_notes (teacher_id);

alter table public.assistant_notes enable row level security;
grant select on public.assistant_notes to anon;
grant select, insert, update, delete on public.assistant_notes to authenticated;

-- The row's teacher must be one of the user's profiles, and the row's institution that profile's.
create function public.owns_teacher_row(teacher uuid, institution uuid) returns boolean
language sql stable security definer set search_path = public
as $$
  select exists (
    select 1 from public.rq_users
    where id = teacher and auth_id = auth.uid() and institution_id = institution
  )
$$;
revoke all on function public.owns_teacher_row(uuid, uuid) from public;
grant execute on function public.owns_teacher_row(uuid, uuid) to authenticated;

create policy "teachers read their notes" on public.assistant_notes
  for select to authenticated
  using (teacher_id in (select public.my_profile_ids()));

create policy "teachers add their notes" on public.assistant_notes
  for insert to authenticated
  with check (public.owns_teacher_row(teacher_id, institution_id));

create policy "teachers change their notes" on public.assistant_notes
  for update to authenticated
  using (teacher_id in (select public.my_profile_ids()))
  with check (public.owns_teacher_row(teacher_id, institution_id));

create policy "teachers remove their notes" on public.assistant_notes
  for delete to authenticated
  using (teacher_id in (select public.my_profile_ids()));
