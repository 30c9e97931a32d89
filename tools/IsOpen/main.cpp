// The panel starts IsOpen at every opening; on Linux there is nothing for it to do.
int main()
{
    return 0;
}
